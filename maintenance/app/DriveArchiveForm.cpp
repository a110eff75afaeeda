/*
 * Builds the shared drive window from a layout and runs its click cycle around the derived class's
 * run(). The drive text is read from the program folder on load and written back when the box
 * loses focus or a button is clicked, with edited_ deciding whether a write is due. During a run
 * both buttons are disabled; they come back when it returns or through handlerFailed(). Ending the
 * program sets ended_ and unloads the window.
 */
#include "maintenance/app/DriveArchiveForm.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

#include "maintenance/app/FormLook.h"
#include "maintenance/core/DriveMemory.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"

namespace maintenance {

namespace pf = platform::forms;

DriveArchiveForm::DriveArchiveForm(std::string name, ProgramFolder folder, const DriveFormLayout& layout)
    : Window(std::move(name)),
      folder_(std::move(folder)),
      Label1(new QLabel(QString::fromUtf8(layout.driveCaption), this)),
      DISCO(new QLineEdit(this)),
      Ejecuta(new QPushButton(QString::fromUtf8(layout.runCaption), this)),
      Label3(new QLabel("Proceso global", this)),
      MajorStatus(new platform::zipctl::ProgressBar(this)),
      Label4(new QLabel("% Fichero", this)),
      MinorStatus(new platform::zipctl::ProgressBar(this)),
      Command1(new QPushButton("&Salir", this)),
      boxTitle_(layout.boxTitle) {
  makeTitleless(*this, layout.width, layout.height);
  pf::setBackColor(*this, kPictureSurface);
  const std::pair<QWidget*, const char*> names[] = {
      {Label1, "Label1"},           {DISCO, "DISCO"},   {Ejecuta, "Ejecuta"},         {Label3, "Label3"},
      {MajorStatus, "MajorStatus"}, {Label4, "Label4"}, {MinorStatus, "MinorStatus"}, {Command1, "Command1"}};
  for (const auto& [widget, name] : names) pf::nameControl(widget, name);
  pf::place(*Label1, layout.driveLabel);
  pf::place(*DISCO, layout.drive);
  pf::place(*Ejecuta, layout.run);
  pf::place(*Label3, layout.majorLabel);
  pf::place(*MajorStatus, layout.major);
  pf::place(*Label4, layout.minorLabel);
  pf::place(*MinorStatus, layout.minor);
  pf::place(*Command1, layout.leave);

  Label1->setFont(pf::arial(15.75, true));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFrameShape(QFrame::Box);
  pf::setBackColor(*Label1, layout.driveLabelBack);
  pf::setForeColor(*Label1, layout.driveLabelFore);
  DISCO->setFont(pf::arial(15.75, true));
  DISCO->setAlignment(Qt::AlignCenter);
  for (QLabel* caption : {Label3, Label4}) {
    caption->setFont(pf::arial(9.75, true));
    pf::setBackColor(*caption, 0xFFFFFF);
    pf::setForeColor(*caption, layout.captionColour);
  }
  for (QPushButton* button : {Ejecuta, Command1}) {
    button->setFont(pf::arial(9.75, true));
    button->setAutoDefault(false);
    pf::setBackColor(*button, layout.buttonColour);
    pf::setForeColor(*button, 0);
  }

  // Taken after place() has sized the box, since fitDrive() uses it as the lower limit and later
  // resizes would otherwise shift it.
  driveWidth_ = DISCO->width();
  connect(DISCO, &QLineEdit::textChanged, this, &DriveArchiveForm::fitDrive);
  DISCO->installEventFilter(this);
  // textEdited comes from the user's typing only, not from setText(), so loading the remembered
  // drive does not mark it for writing.
  connect(DISCO, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  // The drive box's text is remembered whenever the box loses the focus; a
  // click on a button takes it, so a drive typed in the box is remembered
  // before the button's work (headless clicks move no focus, hence the flag).
  connect(Ejecuta, &QPushButton::clicked, this, guarded([this] {
            rememberDrive();
            setReady(false);
            run();
            setReady(true);
          }));
  connect(Command1, &QPushButton::clicked, this, [this] {
    rememberDrive();
    endProgram();
  });
}

// setText() also fires textChanged, so the box is widened at once for a long remembered folder.
void DriveArchiveForm::loadWindow() { DISCO->setText(QString::fromStdString(readDrive(folder_.path))); }

bool DriveArchiveForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DISCO && event->type() == QEvent::FocusOut) {
    // The box no longer has the focus here, so the flag is what lets rememberDrive() pass its
    // first test.
    edited_ = true;
    rememberDrive();
  }
  return Window::eventFilter(watched, event);
}

void DriveArchiveForm::rememberDrive() {
  if (!edited_ && !DISCO->hasFocus()) return;
  // Cleared before the write, so one edit gives one attempt: after a failed write on focus loss,
  // the click that follows does not show the same message again.
  edited_ = false;
  std::string error;
  if (!writeDrive(folder_.path, DISCO->text().toStdString(), error))
    pf::msgBox(error + ". La unidad escrita sirve para esta vez, pero no queda recordada para la próxima.",
               pf::vbExclamation, boxTitle_);
}

void DriveArchiveForm::fitDrive() {
  // What a line edit keeps beside its text: its frame, and 2 pixels each side.
  const int frame = DISCO->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, DISCO);
  // With a 1-pixel frame and text 80 pixels wide this gives 80 + 2 + 4 + 2 = 88.
  const int needed = DISCO->fontMetrics().horizontalAdvance(DISCO->text()) + 2 * frame + 4 + 2;
  const int widest = width() - DISCO->x() - frame;
  // The inner max keeps the upper limit from falling below driveWidth_, which std::clamp requires.
  // With limits 57 and 300, a need of 20 gives 57, 88 stays 88 and 400 gives 300.
  DISCO->resize(std::clamp(needed, driveWidth_, std::max(widest, driveWidth_)), DISCO->height());
}

void DriveArchiveForm::setReady(bool ready) {
  Ejecuta->setEnabled(ready);
  Command1->setEnabled(ready);
}

void DriveArchiveForm::handlerFailed(const platform::errors::RunTimeError& error) {
  // A raised error skips the setReady(true) after run(), so the buttons are enabled here, before
  // the box is shown.
  setReady(true);
  pf::msgBox("Ha ocurrido un error " + std::to_string(error.number), pf::vbOKOnly | pf::vbExclamation, boxTitle_);
}

void DriveArchiveForm::endProgram() {
  // Set before unload(), so that anything running during the unload already sees ended() as true.
  ended_ = true;
  unload();
}

void showNotLogged(const platform::errors::RunTimeError& error, const char* title, const char* done) {
  pf::msgBox("Ha ocurrido un error " + std::to_string(error.number) + ". " + error.description + ": " + done +
                 " está hecha, pero no ha quedado anotada en el registro de sucesos.",
             pf::vbOKOnly | pf::vbExclamation, title);
}

void showResultError(int result, const char* title, const std::string& more) {
  pf::msgBox("Ha ocurrido un error nº " + std::to_string(result) + (more.empty() ? "" : ". " + more),
             pf::vbOKOnly | pf::vbExclamation, title);
}

}  // namespace maintenance
