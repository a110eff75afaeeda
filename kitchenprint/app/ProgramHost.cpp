#include "kitchenprint/app/ProgramHost.h"

#include <QGuiApplication>
#include <QLocale>

#include <cstdlib>
#include <iostream>

#include "platform/debugout/DebugOut.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/process/EndRequest.h"

namespace kitchenprint {

namespace {

// Set for programs run unattended: the box layer answers from that file and
// writes every box to standard error itself.
bool unattended() { return std::getenv("TW_MESSAGEBOX_ANSWERS") != nullptr; }

bool nobodyWatches() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

}  // namespace

bool ProgramHost::showMessage(std::string_view text) {
  if (unattended()) {
    platform::forms::msgBox(text, platform::forms::vbOKOnly, programName_);
    return true;
  }
  std::cerr << programName_ << ": " << text << std::endl;
  if (nobodyWatches()) return false;
  platform::forms::msgBox(text, platform::forms::vbOKOnly, programName_);
  return true;
}

void ProgramHost::report(std::string_view text) {
  const std::string line = programName_ + ": " + std::string(text);
  platform::debugout::write(line);
  std::cerr << line << std::endl;
}

void ProgramHost::sleep(int milliseconds) { platform::forms::blockingSleep(uint32_t(milliseconds)); }

char ProgramHost::decimalSeparator() const { return QLocale().decimalPoint().front().toLatin1(); }

void ProgramHost::holdOffEnd() { platform::process::holdOffEnd(); }

void ProgramHost::letEndThrough() { platform::process::letEndThrough(); }

bool ProgramHost::endRequested() const { return platform::process::endRequested(); }

}  // namespace kitchenprint
