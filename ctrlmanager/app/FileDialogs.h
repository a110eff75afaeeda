#pragma once
// The open and save file dialogs of the manager's three file choices. A
// caller prepares the one dialog of the module, then shows it and gets the
// choice back in the shapes of FileDialogResult. The dialog is Qt's own
// (not the desktop's), which opens on its details view.
#include <string>
#include <string_view>

#include "ctrlmanager/core/FileChoice.h"

class QWidget;

namespace ctrlmanager {

// `kind` "A" is the open dialog, any other text the save dialog; the filter
// is pairs of description and patterns, all separated by "|".
void SetupFileDialog(std::string_view kind, QWidget* owner, std::string_view title, std::string_view filter,
                     std::string_view initialFolder, std::string_view defaultName, bool thumbnails, bool severalFiles);

// Nothing when cancelled or when the dialog was never prepared.
FileDialogResult ShowFileDialog(std::string_view kind);

}  // namespace ctrlmanager
