#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/forms/Controls.h"

using namespace platform::forms;

// Each kind of widget takes BackColor and ForeColor in the roles its style
// draws them with; a wrong role leaves the control looking unpainted.
TEST(Controls, BackAndForeColourGoWhereEachKindDrawsThem) {
  struct Case {
    const char* kind;
    std::function<QWidget*(QWidget*)> make;
    QPalette::ColorRole back, fore;
    bool drawnFlat;  // its middle shows the back colour unshaded
  };
  const Case cases[] = {
      {"window", [](QWidget*) { return new QWidget; }, QPalette::Window, QPalette::WindowText, true},
      {"label", [](QWidget* p) { return new QLabel(p); }, QPalette::Window, QPalette::WindowText, true},
      {"command button", [](QWidget* p) { return new QPushButton("Aceptar", p); }, QPalette::Button,
       QPalette::ButtonText, false},
      {"check box", [](QWidget* p) { return new QCheckBox("Sí", p); }, QPalette::Button, QPalette::WindowText, false},
      {"text box", [](QWidget* p) { return new QLineEdit(p); }, QPalette::Base, QPalette::Text, true},
      {"list", [](QWidget* p) { return new QListWidget(p); }, QPalette::Base, QPalette::Text, true},
  };
  for (const auto& c : cases) {
    QWidget parent;
    std::unique_ptr<QWidget> own;
    QWidget* control = c.make(&parent);
    if (!control->parent()) own.reset(control);
    control->resize(80, 40);
    setBackColor(*control, 0x00C0FF);
    setForeColor(*control, 0x800000);
    EXPECT_EQ(control->palette().color(c.back), QColor(0xFF, 0xC0, 0x00)) << c.kind;
    EXPECT_EQ(control->palette().color(c.fore), QColor(0x00, 0x00, 0x80)) << c.kind;
    EXPECT_EQ(backColorOf(*control), 0x00C0FFu) << c.kind;
    EXPECT_EQ(foreColorOf(*control), 0x800000u) << c.kind;
    if (c.drawnFlat) {
      EXPECT_EQ(control->grab().toImage().pixelColor(40, 20), QColor(0xFF, 0xC0, 0x00)) << c.kind;
    }
    // A button's frame is shaded from the Window role: it goes with the face.
    if (c.back == QPalette::Button) {
      EXPECT_EQ(control->palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0x00)) << c.kind;
    }
  }
}

// A system colour follows the desktop, whatever the control was given
// before: PintaForm recolours windows and labels to the host's colours.
TEST(Controls, ASystemColourIsTheDesktopsAndReadsBackAsItself) {
  QWidget window;
  auto* label = new QLabel(&window);
  setBackColor(window, 0x303030);
  setForeColor(*label, 0xFFFFFF);
  setBackColor(window, vbDesktop);
  setForeColor(*label, vbMenuText);
  const QPalette desktop = QApplication::palette();
  EXPECT_EQ(window.palette().color(QPalette::Window), desktop.color(QPalette::Window));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
  EXPECT_EQ(backColorOf(window), vbDesktop);
  EXPECT_EQ(backColorOf(*label), fromQColor(desktop.color(QPalette::Window))) << "unset: its window's, as drawn";
}

// A design that gives the size alone leaves the weight to the window's font;
// one that says bold or regular keeps it whatever the window's font.
TEST(Controls, ArialKeepsTheWeightItIsGivenAndOtherwiseTakesTheParents) {
  QWidget window;
  window.setFont(arial(9.75, true));
  auto* sized = new QLabel(&window);
  sized->setFont(arial(12));
  auto* regular = new QLabel(&window);
  regular->setFont(arial(12, false));
  EXPECT_TRUE(sized->font().bold());
  EXPECT_FALSE(regular->font().bold());
  EXPECT_EQ(sized->font().pointSizeF(), 12);
  EXPECT_EQ(regular->font().family(), "Arial");
}
