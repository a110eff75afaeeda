/*
 * Turns the local-file URLs of a drop into paths in the file system's encoding; a drop without
 * URLs gives an empty list.
 */
#include "platform/desktop/DroppedFiles.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace platform::desktop {

std::vector<std::string> droppedFiles(const QMimeData& data) {
  std::vector<std::string> files;
  if (!data.hasUrls()) return files;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return files;
}

}  // namespace platform::desktop
