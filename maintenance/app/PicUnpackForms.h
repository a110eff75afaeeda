#pragma once
// PicUnpack's two windows: the main one, which makes the picture and outbox
// folders and unpacks the two archives of source pictures with a progress
// bar, and the notice that asks the user to start the application again.
#include <QLabel>
#include <QPushButton>

#include "maintenance/core/ProgramFolder.h"
#include "platform/forms/Window.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

// Form2: "&Aceptar" ends the program (hides the notice).
class PicUnpackNotice : public platform::forms::Window {
 public:
  PicUnpackNotice();

  QLabel* Picture1;
  QLabel* Label2;
  QLabel* Label1;
  QPushButton* Command1;
};

class PicUnpackForm : public platform::forms::Window {
 public:
  explicit PicUnpackForm(ProgramFolder folder);

  // The job of the window's activation: true when the notice is shown, false
  // after the failure message (the program then ends).
  bool activate();
  // The program's life: the window shown and activated, then the notice until
  // its button is pressed. 0 after the notice, 1 after the failure message.
  int run();

  QLabel* Image1;
  platform::zipctl::ProgressBar* MajorStatus;
  PicUnpackNotice notice;

 private:
  ProgramFolder folder_;
};

}  // namespace maintenance
