#pragma once
// The files of a drop on a window, in the order of the drop.
#include <string>
#include <vector>

class QMimeData;

namespace platform::desktop {

// Local file paths carried by the drop; other items are left out.
std::vector<std::string> droppedFiles(const QMimeData& data);

}  // namespace platform::desktop
