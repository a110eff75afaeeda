/*
 * Passes a decoder's requests on to the registry, the message box, the text editor and the timing
 * files.
 */
#include "loganalyser/app/ProgramHost.h"

#include "loganalyser/app/TimingFiles.h"
#include "platform/debugout/DebugOut.h"
#include "platform/desktop/TextEditor.h"
#include "platform/forms/MessageBox.h"
#include "platform/registry/Registry.h"

namespace logscope {

std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) {
  const std::optional<std::string> value = platform::registry::readString("SOFTWARE\\" + std::string(key), name);
  // A value that is present but empty is returned as it is, not replaced by the default.
  return value ? *value : std::string(def);
}

std::string ProgramHost::LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) {
  // Unqualified, the name would find this member and call itself without end.
  return logscope::LlegirRegistre(key, name, def);
}

void ProgramHost::showMessage(std::string_view text) { platform::forms::msgBox(text, platform::forms::vbOKOnly); }

void ProgramHost::openEditor(const std::string& path) {
  std::string error;
  // The decoder is not told of a failure; the reason goes to the debug output.
  if (!platform::desktop::openInTextEditor(path, error)) platform::debugout::write("Logscope: " + error);
}

void ProgramHost::AfegeixTemps(std::string_view kind, int32_t value) { logscope::AfegeixTemps(kind, value); }

}  // namespace logscope
