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
  // A program that runs on after its caller takes none of the caller's
  // streams: it would eat the lines waiting on the caller's input and keep
  // the pipe of whoever reads the caller's output open until it ends.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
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
