// Pictures of the windows a program shows unattended: one once shown, one
// with its last state as it hides, numbered in order; menus are left out;
// a window destroyed while shown is pictured as it goes.
#include "platform/forms/WindowPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <set>
#include <string>

#include "platform/forms/Window.h"

namespace {

using platform::forms::Window;
using platform::forms::WindowPictures;

std::set<std::string> picturesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

void fill(QWidget& window, Qt::GlobalColor colour) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, colour);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

TEST(WindowPictures, AWindowShownModallyAndWhatItShowedLast) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  {
    WindowPictures pictures(path);
    Window window("FrmCobro");
    window.resize(120, 80);
    fill(window, Qt::white);
    QMenu menu;
    // Once its first picture is taken, whatever the load on the machine;
    // a window never pictured is hidden after 10 s, to fail below.
    QTimer shown;
    int looks = 0;
    QObject::connect(&shown, &QTimer::timeout, &window, [&] {
      if (!picturesIn(path).contains("001-FrmCobro-shown.png") && ++looks < 2000) return;
      shown.stop();
      menu.popup({0, 0});
      menu.hide();
      // Hidden and shown again at once: still one show.
      window.setWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
      window.show();
      // The last state, set just before the window hides itself.
      fill(window, Qt::red);
      window.hide();
    });
    shown.start(5);
    window.showModal();
    QApplication::processEvents();
  }
  EXPECT_EQ(picturesIn(path), (std::set<std::string>{"001-FrmCobro-shown.png", "002-FrmCobro-hidden.png"}));
  EXPECT_EQ(QImage(QString::fromStdString(path / "001-FrmCobro-shown.png")).pixelColor(60, 40), QColor(Qt::white));
  EXPECT_EQ(QImage(QString::fromStdString(path / "002-FrmCobro-hidden.png")).pixelColor(60, 40), QColor(Qt::red));

  // Gone with its object: nothing more is recorded.
  QWidget later;
  later.show();
  later.hide();
  QApplication::processEvents();
  EXPECT_EQ(picturesIn(path).size(), 2u);
}

TEST(WindowPictures, AWindowDestroyedWhileShownAndTheNamesOfPlainWidgets) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  WindowPictures pictures(path);
  auto* window = new Window("FrmEspera");
  window->resize(50, 50);
  QTimer::singleShot(20, qApp, [window] { delete window; });
  window->showModal();
  QWidget plain;
  plain.setObjectName("till");
  plain.show();
  plain.hide();
  QWidget unnamed;
  unnamed.show();
  unnamed.hide();
  QApplication::processEvents();
  EXPECT_EQ(picturesIn(path), (std::set<std::string>{"001-FrmEspera-shown.png", "002-FrmEspera-hidden.png",
                                                     "003-till-hidden.png", "004-QWidget-hidden.png"}));
}

// A box that places its buttons and takes its height as it is first
// activated, from the event loop after its show, as the payment library's
// message box does.
class LateBox : public Window {
 public:
  LateBox() : Window("Qlbox"), button_(new QWidget(this)) {
    resize(120, 40);
    fill(*this, Qt::white);
    fill(*button_, Qt::blue);
    button_->setGeometry(20, 60, 80, 20);
    button_->hide();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    Window::showEvent(event);
    QTimer::singleShot(0, this, [this] {
      button_->show();
      setFixedSize(120, 100);
    });
  }

 private:
  QWidget* button_;
};

TEST(WindowPictures, AWindowLaidOutAsItIsFirstActivatedIsPicturedLaidOut) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  {
    WindowPictures pictures(path);
    LateBox box;
    QTimer::singleShot(50, &box, [&] { box.hide(); });
    box.showModal();
    QApplication::processEvents();
  }
  ASSERT_EQ(picturesIn(path), (std::set<std::string>{"001-Qlbox-shown.png", "002-Qlbox-hidden.png"}));
  const QImage shown(QString::fromStdString(path / "001-Qlbox-shown.png"));
  EXPECT_EQ(shown.size(), QSize(120, 100));
  EXPECT_EQ(shown.pixelColor(60, 70), QColor(Qt::blue));
}

// A window whose load step, in its show handler, waits for a machine and
// runs events meanwhile, then fills the window in, as the payment
// library's cash-box and charge windows do.
class SlowLoad : public Window {
 public:
  SlowLoad() : Window("Caja") {
    resize(120, 80);
    fill(*this, Qt::white);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QEventLoop wait;
    QTimer::singleShot(60, &wait, &QEventLoop::quit);
    wait.exec();
    fill(*this, Qt::blue);
    Window::showEvent(event);
  }
};

TEST(WindowPictures, AWindowThatWaitsInItsLoadStepIsPicturedFilledIn) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  {
    WindowPictures pictures(path);
    SlowLoad window;
    QTimer::singleShot(150, &window, [&] { window.hide(); });
    window.showModal();
    QApplication::processEvents();
  }
  ASSERT_EQ(picturesIn(path), (std::set<std::string>{"001-Caja-shown.png", "002-Caja-hidden.png"}));
  EXPECT_EQ(QImage(QString::fromStdString(path / "001-Caja-shown.png")).pixelColor(60, 40), QColor(Qt::blue));
}

TEST(WindowPictures, AFolderWhoseNameIsNotUtf8GetsThem) {
  QTemporaryDir root;
  const std::filesystem::path path = root.path().toStdString() / std::filesystem::path(std::string("Cobro \xe9"));
  {
    WindowPictures pictures(path);
    QWidget window;
    window.setObjectName("Caja");
    window.show();
    window.hide();  // hidden before its show was pictured: one picture
    QApplication::processEvents();
  }
  EXPECT_EQ(picturesIn(path), (std::set<std::string>{"001-Caja-hidden.png"}));
}

TEST(WindowPictures, OnlyWhenTheVariableNamesAFolder) {
  unsetenv(platform::forms::kWindowPicturesVariable);
  EXPECT_EQ(WindowPictures::fromEnvironment(), nullptr);
  setenv(platform::forms::kWindowPicturesVariable, "", 1);
  EXPECT_EQ(WindowPictures::fromEnvironment(), nullptr);
  unsetenv(platform::forms::kWindowPicturesVariable);
}

}  // namespace
