#pragma once
// Runs a kitchen program of the build (TW_BIN_DIR) as its own process in
// the test's environment.
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace kitchenprint::testing {

struct Resultado {
  int exitCode = -1;
  std::string errores;
};

inline Resultado ejecutarPrograma(const char* nombre, const QStringList& argumentos = {}) {
  QProcess p;
  p.setProgram(QString(std::getenv("TW_BIN_DIR")) + "/" + nombre);
  p.setArguments(argumentos);
  p.start();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {-2, "no terminó"};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3, p.readAllStandardError().toStdString()};
}

}  // namespace kitchenprint::testing
