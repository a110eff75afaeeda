#pragma once
// The shapes of a file dialog's answer and the dialog's filter text.
#include <string>
#include <string_view>
#include <vector>

namespace ctrlmanager {

// What ShowFileDialog gives back: nothing when cancelled, one path when one
// file was chosen, or a list when several were: the folder, the names as
// the dialog lists them, then an empty item and the rest of the buffer
// (empty here: the answer has no fixed buffer).
struct FileDialogResult {
  enum Kind { Nothing, Path, List };
  Kind kind = Nothing;
  std::string path;
  std::vector<std::string> items;
};

// From the chosen files' full paths (all in one folder).
FileDialogResult fileDialogResult(const std::vector<std::string>& chosen);

// The full paths a caller takes from a result: the one path, or the folder
// joined to every name of the list.
std::vector<std::string> chosenPaths(const FileDialogResult& result);

// "Description|patterns|Description|patterns" (patterns joined by ";") as
// the name filters of a Qt file dialog: "Description (p1 p2)".
std::vector<std::string> nameFilters(std::string_view filter);

}  // namespace ctrlmanager
