#pragma once
// Pictures of the windows a program shows while it runs unattended (a demo,
// a script host), so that a person can see afterwards what was on the
// screen. While a WindowPictures object lives, every top-level window (not
// a menu, a popup or a tool tip) leaves two PNG files in its folder: one
// once it has been shown and laid out (a modal show's handlers, such as a
// load step that waits for a machine, have returned, and what the show left
// for the event loop, such as a first activation, has run)
// (`<n>-<name>-shown.png`), and one with what it showed last, as it is
// hidden (`<n>-<name>-hidden.png`); a window hidden and shown again at
// once (its flags changed) counts as shown all along. <n> numbers the pictures of the folder
// in the order they were taken, <name> is the window's Name (a port
// window), else its object name, else its class.
//
// It watches the application's events, so the windows of every library the
// program loads are seen. A program offers it through TW_WINDOW_PICTURES:
//
//   QApplication app(argc, argv);
//   const auto pictures = platform::forms::WindowPictures::fromEnvironment();
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class QPixmap;
class QWidget;

namespace platform::forms {

inline constexpr const char* kWindowPicturesVariable = "TW_WINDOW_PICTURES";

class WindowPictures : public QObject {
 public:
  // Watches the windows of the application (which must exist).
  explicit WindowPictures(std::filesystem::path folder);
  ~WindowPictures() override;

  // The folder TW_WINDOW_PICTURES names; null when it names none.
  static std::unique_ptr<WindowPictures> fromEnvironment();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // The "shown" picture of `window`, once its show has settled.
  void pictureOnceSettled(const QWidget* key, QPointer<QWidget> window);
  void savePicture(const QPixmap& picture, const std::string& name, std::string_view moment);

  std::filesystem::path folder_;
  // A window from its show until it is hidden for good.
  struct Shown {
    std::string name;  // as it was when shown
    int shows = 0;
    bool pictured = false;
  };
  std::map<const QWidget*, Shown> shown_;
};

// Writes `window` as <folder>/<n>-<name>-<moment>.png, <n> one more than
// the pictures the folder holds, <name> the window's own unless given; the
// path written, or empty when it could not be written.
std::filesystem::path writeWindowPicture(QWidget& window, const std::filesystem::path& folder, std::string_view moment,
                                         const std::string& name = {});

}  // namespace platform::forms
