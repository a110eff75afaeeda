#pragma once
// The properties every window's controls share, as their designs give them:
// the control's Name and Index, its place in twips, its BackColor and
// ForeColor (OLE colours), and the Arial of the designs.
//
// BackColor and ForeColor have one meaning for each kind of widget, the
// palette roles its style draws that part with:
// - a command button (QPushButton): BackColor is the face (Button) and the
//   Window role its style shades the frame from; ForeColor is the caption
//   (ButtonText);
// - a check or option box: BackColor is the background behind the box and
//   the caption (Button, and Window as for a command button), ForeColor the
//   caption (WindowText);
// - a text box (QLineEdit) and a list or multi-line box
//   (QAbstractScrollArea): BackColor is the field (Base), ForeColor its text
//   (Text);
// - any other widget (a window, a label, a frame, a plain surface):
//   BackColor is the background (Window), ForeColor the text (WindowText).
// These are the roles each kind names as its background and foreground
// role (a scroll area: its viewport's field).
// Setting BackColor fills the widget's background with it; its children
// take it as theirs unless they are given their own. A system colour is the
// desktop's (the application's palette), whatever the widget was given
// before.
#include <QFont>

#include <string>
#include <string_view>

#include "platform/forms/OleColor.h"

class QWidget;

namespace platform::forms {

// `Name` is the object name, `index` the Index in a control array (-1: the
// control is not an element of one).
void nameControl(QWidget* control, std::string_view name, int index = -1);
std::string controlName(const QWidget* control);
int controlIndex(const QWidget* control);

// Left, Top, Width and Height in twips.
struct Place {
  double left, top, width, height;
};
void place(QWidget& control, const Place& place);

void setBackColor(QWidget& control, OleColor color);
void setForeColor(QWidget& control, OleColor color);
// The BackColor as set (a system colour stays one), else the colour drawn.
OleColor backColorOf(const QWidget& control);
// The colour the ForeColor role of the control's kind draws with.
OleColor foreColorOf(const QWidget& control);

// Arial of `points`, bold or not; what the font leaves unsaid (slant,
// underline) follows the parent's font.
QFont arial(double points, bool bold);
// Arial of `points` whose weight also follows the parent's font, for a
// control whose design gives the size alone.
QFont arial(double points);

}  // namespace platform::forms
