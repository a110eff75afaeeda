#pragma once
// A small host window for the keypad button tests: shown and active, so that
// presses go through the window the way a user's do (the release reaches the
// button that took the press wherever the pointer is).
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "keybutton/BotonQLGrafico.h"
#include "platform/forms/Twips.h"

namespace keybutton::testing {

class ButtonHost {
 public:
  ButtonHost() {
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowExposed(&window);
  }

  // A new button at (left, top) twips with the given size.
  BotonQLGrafico* addButton(double left, double top, double width, double height) {
    auto* button = new BotonQLGrafico(&window);
    platform::forms::moveInTwips(*button, left, top, width, height);
    button->initNew();
    button->show();
    return button;
  }

  QPoint inWindow(const QWidget* w, QPoint local) const { return w->mapTo(&window, local); }

  void press(const QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = {5, 5}) {
    QTest::mousePress(window.windowHandle(), b, {}, inWindow(w, at));
  }
  void release(const QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = {5, 5}) {
    QTest::mouseRelease(window.windowHandle(), b, {}, inWindow(w, at));
  }
  void click(const QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(window.windowHandle(), b, {}, inWindow(w, {5, 5}));
  }
  void doubleClick(const QWidget* w) {
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(w, {5, 5}));
  }

  QWidget window;
};

}  // namespace keybutton::testing
