#pragma once
// What the designer's window tests share: a program folder with the point-
// of-sale databases and SALON.DSG, message boxes answered in order and
// recorded, the program's end recorded instead of leaving, modal windows
// driven while they are open, and pictures of the windows for a person to
// look at (TW_WINDOW_PICTURES=<folder>).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "roomplan/app/FontChooser.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/tests/RoomDatabase.h"
#include "testsupport/TestEnvironment.h"

namespace roomplan::testing {

class DesignerFixture : public ::testing::Test {
 protected:
  DesignerFixture();
  ~DesignerFixture() override;

  void writeHandOver(const std::string& text) const;
  std::filesystem::path picture(const std::string& room) const { return world.programFolder() / (room + ".BMP"); }

  // The answers of the next message boxes, in order.
  void answer(std::initializer_list<int> answers) { answers_.insert(answers_.end(), answers); }
  const std::vector<platform::forms::MessageBoxRequest>& boxes() const { return boxes_; }

  // Runs `action` on the window of type W once it is shown (modally, by the
  // press or click that the test makes next).
  template <class W>
  void whenShown(std::function<void(W&)> action) {
    pollFor([action](QWidget* widget) {
      W* window = dynamic_cast<W*>(widget);
      if (window) action(*window);
      return window != nullptr;
    });
  }

  // Writes the widget as <name>.png under TW_WINDOW_PICTURES.
  static void snapshot(QWidget& widget, const std::string& name);

  testsupport::TestEnvironment world;
  RoomDatabase pos{world.programFolder()};
  std::optional<int> exitCode;

 private:
  void pollFor(std::function<bool(QWidget*)> tryWindow);

  std::deque<int> answers_;
  std::vector<platform::forms::MessageBoxRequest> boxes_;
  platform::forms::Answerer previousAnswerer_;
  ExitHandler previousExit_;
};

// The pointer moved over a widget to a point (its own pixels), no button held.
void movePointer(QWidget& widget, QPoint at);

// A pixel of the picture at a point in twips.
QRgb pixelAt(const QImage& image, double x, double y);
// The number of pixels of a colour inside a rectangle of twips.
int countColour(const QImage& image, QRgb colour, double left, double top, double right, double bottom);

inline const QRgb kBlack = qRgb(0, 0, 0);
inline const QRgb kRedPixel = qRgb(255, 0, 0);
inline const QRgb kWhitePixel = qRgb(255, 255, 255);

}  // namespace roomplan::testing
