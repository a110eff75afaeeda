/*
 * Shows the room and opens one of the two editors on it, or ends the program. load fills the room
 * boxes and must succeed before the window is of use. An editor lives only inside its click
 * handler, so nothing of it is kept between two openings.
 */
#include "roomplan/app/Menu.h"

#include "roomplan/app/AMUSALON.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/RoomFiles.h"

namespace roomplan {

Menu::Menu() : DesignerWindow(nullptr, "Menú", "Opciones de diseño de salón", 6660, 4560) {
  QLabel* caption = label(this, "Label4", "Salón", {30, 45, 960, 345});
  setBackColor(*caption, kSalmon);
  setForeColor(*caption, kWhite);
  caption->setAlignment(Qt::AlignCenter);
  caption->setFont(arial(11.25, true));
  NUMSALON = textBox(this, "NUMSALON", "", {975, 45, 690, 345});
  NOMSALON = textBox(this, "NOMSALON", "", {1650, 45, 4995, 345});
  for (QLineEdit* box : {NUMSALON, NOMSALON}) {
    box->setReadOnly(true);
    box->setFont(arial(11.25, true));
    // Tab passes over these read-only boxes, while a click still lets their text be selected and
    // copied.
    box->setFocusPolicy(Qt::ClickFocus);
  }
  Command1 = button(this, "Command1", "&Diseñar muros y tabiques", {15, 450, 6630, 1335}, kButtonPink, 15.75);
  Command2 = button(this, "Command2", "&Amueblar salón", {15, 1830, 6630, 1335}, kButtonPink, 15.75);
  Command3 = button(this, "Command3", "&Salir", {15, 3210, 6630, 1335}, kButtonPink, 15.75);
  connect(Command1, &QPushButton::clicked, this, [this] {
    ROOMPLAN editor(this);
    // A false load means the program is ending, so the editor is not shown.
    if (editor.load()) editor.showModal();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    AMUSALON layout(this);
    if (layout.load()) layout.showModal();
  });
  connect(Command3, &QPushButton::clicked, this, [] { endProgram(); });
  setTabOrder(Command1, Command2);
  setTabOrder(Command2, Command3);
  Command1->setFocus();
}

bool Menu::load() {
  const auto room = loadRoomOrEnd();
  if (!room) return false;
  NUMSALON->setText(QString::fromStdString(room->text));
  NOMSALON->setText(QString::fromStdString(room->name));
  return true;
}

// The qualified name is needed: a plain endProgram(0) would find this member, which takes no
// argument.
void Menu::endProgram() { roomplan::endProgram(0); }

}  // namespace roomplan
