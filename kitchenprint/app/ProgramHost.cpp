/*
 * Implements the kitchen programs' host on the platform layer; apart from message boxes and
 * reports, each method hands straight over to one platform or Qt call.
 */
#include "kitchenprint/app/ProgramHost.h"

#include <QLocale>

#include <iostream>

#include "platform/debugout/DebugOut.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/process/EndRequest.h"

namespace kitchenprint {

bool ProgramHost::showMessage(std::string_view text) {
  namespace pf = platform::forms;
  // The box layer writes the boxes that a file or nobody answers to standard error itself.
  const pf::BoxAnswerer answerer = pf::boxAnswerer();
  if (answerer == pf::BoxAnswerer::Person) std::cerr << programName_ << ": " << text << std::endl;
  pf::msgBox(text, pf::vbOKOnly, programName_);
  // A box answered from a file counts as closed, just like one closed by a person.
  return answerer != pf::BoxAnswerer::DefaultButton;
}

void ProgramHost::report(std::string_view text) {
  const std::string line = programName_ + ": " + std::string(text);
  platform::debugout::write(line);
  std::cerr << line << std::endl;
}

// The wait must not be negative: the cast would turn -1 into 4294967295 ms, more than 49 days.
void ProgramHost::sleep(int milliseconds) { platform::forms::blockingSleep(uint32_t(milliseconds)); }

char ProgramHost::decimalSeparator() const { return QLocale().decimalPoint().front().toLatin1(); }

void ProgramHost::holdOffEnd() { platform::process::holdOffEnd(); }

void ProgramHost::letEndThrough() { platform::process::letEndThrough(); }

bool ProgramHost::endRequested() const { return platform::process::endRequested(); }

}  // namespace kitchenprint
