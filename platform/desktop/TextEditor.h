#pragma once
// The system text editor, started on one file and not waited for. The file
// path is passed as an argument of its own; no shell is involved, so no
// character of the path is interpreted.
//
// The editor is, in this order: $VISUAL, $EDITOR (each split at blanks into
// the program and its arguments), or the desktop's default application for
// text/plain (mimeapps.list and the Exec line of its desktop entry, found
// in the XDG folders).
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

struct Command {
  std::string program;
  std::vector<std::string> arguments;
};

// The command that opens `path`, or nothing (with the reason in `error`)
// when no editor is known.
std::optional<Command> textEditorCommand(const std::string& path, std::string& error);

// Starts the editor on `path` detached from this process.
bool openInTextEditor(const std::string& path, std::string& error);

}  // namespace platform::desktop
