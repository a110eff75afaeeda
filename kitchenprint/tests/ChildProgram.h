#pragma once
// Runs a kitchen program of the build (TW_BIN_DIR) as its own process in
// the test's environment.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace kitchenprint::testing {

struct ChildResult {
  int exitCode = -1;  // -2: still running after 30 s, -3: crashed
  std::string standardError;
};

inline QString programPath(const char* name) { return QString(std::getenv("TW_BIN_DIR")) + "/" + name; }

// `unset`: variables the child does not inherit (a display, say).
inline ChildResult runProgram(const char* name, const QStringList& arguments = {}, const QStringList& unset = {}) {
  QProcess p;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& variable : unset) environment.remove(variable);
  p.setProcessEnvironment(environment);
  p.setProgram(programPath(name));
  p.setArguments(arguments);
  p.start();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {-2, p.readAllStandardError().toStdString()};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3, p.readAllStandardError().toStdString()};
}

}  // namespace kitchenprint::testing
