#pragma once
// TW_WINDOW_PICTURES=<folder> makes the tests write each window in its
// main states as <folder>/<name>.png.
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace lumo::testing {

inline void writeWindowPicture(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("TW_WINDOW_PICTURES");
  if (!folder || !*folder) return;
  QDir().mkpath(folder);
  window.grab().save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

}  // namespace lumo::testing
