#pragma once
// The window BACKUP and RESTORE share: a drive box remembered in UNIDAD.BCK,
// one button that runs the archive control, two progress bars and a button
// that ends the program. Each program gives its places, texts and colours
// and the run itself.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "maintenance/core/ProgramFolder.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Controls.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/Window.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

struct DriveFormLayout {
  double width, height;
  const char* driveCaption;
  const char* runCaption;
  platform::forms::Place driveLabel, drive, run, majorLabel, major, minorLabel, minor, leave;
  platform::forms::OleColor buttonColour;
  platform::forms::OleColor captionColour;  // the progress bars' captions, on white
  platform::forms::OleColor driveLabelBack, driveLabelFore;
  const char* boxTitle;  // of the program's message boxes
};

class DriveArchiveForm : public platform::forms::Window {
  Q_OBJECT

  ProgramFolder folder_;

 public:
  DriveArchiveForm(std::string name, ProgramFolder folder, const DriveFormLayout& layout);

  // Window load: the remembered drive into the drive box.
  void loadWindow();
  bool ended() const { return ended_; }

  QLabel* Label1;
  QLineEdit* DISCO;
  QPushButton* Ejecuta;
  QLabel* Label3;
  platform::zipctl::ProgressBar* MajorStatus;
  QLabel* Label4;
  platform::zipctl::ProgressBar* MinorStatus;
  QPushButton* Command1;

 protected:
  // The click on `Ejecuta`: runs the archive action.
  virtual void run() = 0;
  void endProgram();
  const ProgramFolder& folder() const { return folder_; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A run-time error raised in the run: shown, and the window is ready again.
  void handlerFailed(const platform::errors::RunTimeError& error) override;

 private:
  void rememberDrive();
  // The drive box keeps its place and widens to the right, up to the
  // window's edge, for a text longer than its width (a folder, C:\COPIAS).
  void fitDrive();
  void setReady(bool ready);

  const char* boxTitle_;
  int driveWidth_;  // as the window's layout gives it

  bool edited_ = false;
  bool ended_ = false;
};

// "Ha ocurrido un error nº <code>": an archive action that failed, and what
// it left behind, when it says more.
void showResultError(int result, const char* title, const std::string& more = {});

// "Ha ocurrido un error <number>. <what kept the row from the log>: <done>
// está hecha, pero no ha quedado anotada en el registro de sucesos.", after
// a copy or restore (`done`: "la copia", "la restauración") the log did not take.
void showNotLogged(const platform::errors::RunTimeError& error, const char* title, const char* done);

}  // namespace maintenance
