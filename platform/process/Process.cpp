#include "platform/process/Process.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <utility>

namespace platform::process {

namespace {

StartObserver& observer() {
  static StartObserver current;
  return current;
}

}  // namespace

StartObserver setStartObserver(StartObserver next) { return std::exchange(observer(), std::move(next)); }

Started startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  Started started;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  QProcess process;
  process.setProgram(QFile::decodeName(program.c_str()));
  process.setArguments(args);
  process.setWorkingDirectory(QFile::decodeName(program.parent_path().c_str()));
  qint64 pid = 0;
  if (!process.startDetached(&pid) || pid <= 0) {
    started.error = "cannot start " + program.string() + ": " + process.errorString().toStdString();
    return started;
  }
  started.pid = pid;
  if (observer()) observer()(program, pid);
  return started;
}

}  // namespace platform::process
