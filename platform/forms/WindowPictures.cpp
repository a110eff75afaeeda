#include "platform/forms/WindowPictures.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/forms/Window.h"
#include "platform/winpath/WholeFile.h"

namespace platform::forms {

namespace {

// How often a window still inside its show handlers is looked at again.
constexpr int kSettleRetryMs = 10;

std::string windowName(const QWidget& window) {
  if (const auto* form = dynamic_cast<const Window*>(&window)) return form->Name();
  if (!window.objectName().isEmpty()) return window.objectName().toStdString();
  return window.metaObject()->className();
}

bool isPictured(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  const Qt::WindowType type = widget.windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// <folder>/<n>-<name>-<moment>.png, <n> one more than the pictures there.
std::filesystem::path savePictureAs(const QPixmap& picture, const std::filesystem::path& folder,
                                    const std::string& name, std::string_view moment) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int taken = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".png") ++taken;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", taken + 1);
  const auto path = folder / (std::string(number) + "-" + name + "-" + std::string(moment) + ".png");
  // Encoded here and written by the path's own bytes: a folder name that is
  // not UTF-8 would not survive the trip through a QString.
  QByteArray png;
  QBuffer buffer(&png);
  std::string reason;
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") ||
      !platform::winpath::replaceFile(path, std::string_view(png.constData(), std::size_t(png.size())), reason))
    return {};
  return path;
}

}  // namespace

WindowPictures::WindowPictures(std::filesystem::path folder) : folder_(std::move(folder)) {
  qApp->installEventFilter(this);
}

WindowPictures::~WindowPictures() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

std::unique_ptr<WindowPictures> WindowPictures::fromEnvironment() {
  const char* folder = std::getenv(kWindowPicturesVariable);
  if (folder == nullptr || *folder == '\0') return nullptr;
  return std::make_unique<WindowPictures>(folder);
}

bool WindowPictures::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !isPictured(*widget) || event->spontaneous()) return false;
  Shown& shown = shown_.try_emplace(widget, Shown{windowName(*widget)}).first->second;
  if (event->type() == QEvent::Show) {
    ++shown.shows;
    // Once its first activation has run and it has been laid out; one
    // picture however often it is shown again before it is hidden for good.
    // This filter sees the show before the window does, so what the window's
    // own show handler leaves for the event loop (a message box places its
    // buttons and takes its height as it is first activated) would come
    // after a picture posted now: the picture is posted again from there,
    // behind it.
    if (shown.pictured) return false;
    shown.pictured = true;
    pictureOnceSettled(widget, widget);
    return false;
  }
  // Taken now, while it still holds what it showed last (its opener may
  // unload it as soon as it is hidden), and kept unless the window is
  // shown again at once: changing a window's flags hides and shows it. The
  // name is the one it had when shown, since a window hidden by its
  // destruction is no longer of its class.
  QTimer::singleShot(0, this, [this, widget, name = shown.name, shows = shown.shows, picture = widget->grab()] {
    if (shown_[widget].shows != shows) return;
    shown_.erase(widget);
    savePicture(picture, name, "hidden");
  });
  return false;
}

void WindowPictures::pictureOnceSettled(const QWidget* key, QPointer<QWidget> window) {
  QTimer::singleShot(0, this, [this, key, window] {
    QTimer::singleShot(0, this, [this, key, window] {
      if (!window || !window->isVisible()) return;
      // A modal show whose load step waits for a machine runs events inside
      // its show handlers: the window is on the screen but not filled in.
      if (const auto* form = dynamic_cast<const Window*>(window.data()); form && form->showingModal()) {
        QTimer::singleShot(kSettleRetryMs, this, [this, key, window] { pictureOnceSettled(key, window); });
        return;
      }
      savePicture(window->grab(), shown_[key].name, "shown");
    });
  });
}

void WindowPictures::savePicture(const QPixmap& picture, const std::string& name, std::string_view moment) {
  savePictureAs(picture, folder_, name, moment);
}

std::filesystem::path writeWindowPicture(QWidget& window, const std::filesystem::path& folder, std::string_view moment,
                                         const std::string& name) {
  return savePictureAs(window.grab(), folder, name.empty() ? windowName(window) : name, moment);
}

}  // namespace platform::forms
