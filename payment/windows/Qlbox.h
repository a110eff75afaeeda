#pragma once
// The payment library's own message box. MostraMissatge shows one modally
// and returns the button pressed:
//
//   mode        picture              buttons (focus, Escape)
//   0, 1        none                 Aceptar
//   21 / 22                          Aceptar, Cancelar (focus Aceptar / Cancelar; Escape Cancelar)
//   31 / 32                          Si, No (focus Si / No; Escape No)
//   41/42/43                         Si, No, Cancelar (focus Si / No / Cancelar; Escape Cancelar)
//   n*1000 + layout   picture n: 1 error, 2 question, 4 warning, 7 information
//
// Results: 6 Si, 7 No, 2 Cancelar, 1 Aceptar, 0 when the box was closed
// from outside (TancaFinestres). Empty caption arguments keep "Si", "No",
// "Cancelar", "Aceptar" (or their Lang.ini texts, section Qlbox, keys
// SSBoto_0..3); an empty title gives "Tillwarden ®". The box is 5010 twips
// wide and as high as its text needs (text height + 2060 twips).
//
// Unattended (an answerer of platform/forms installed, as the test main
// does, or TW_MESSAGEBOX_ANSWERS set), the box is still shown and laid out,
// and the answer presses its button; an answer that is not a button of the
// box closes it with 0. Where nobody sees the windows (platform/forms
// MessageBox.h), the box writes "title: text" to standard error and presses
// its cancel button, as Escape does: No to the inactivity question, so that
// the operation nobody attends is given up.
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <string>

#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"

namespace lumo {

class Qlbox : public LumoWindow {
 public:
  Qlbox();

  std::string Caption_Boton_Si, Caption_Boton_No, Caption_Boton_Cancelar, Caption_Boton_Aceptar;
  std::int32_t Modo = 0;
  std::string Texto, Titulo;
  std::int16_t TornaNum = 0;

  void Reforma();

  // The controls, for the tests that look at a box.
  LabelW* Label1;
  QLabel* ImgQlBox;
  std::array<QPushButton*, 4> SSBoto;  // Si, No, Cancelar, Aceptar

 protected:
  void Form_Activate() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void press(int index);
  void answerUnattended();

  int pendingLayout_ = -1;
  int pendingPicture_ = 0;
  QPushButton* cancelButton_ = nullptr;
  bool asked_ = false;
};

std::int16_t MostraMissatge(const std::string& Texto, std::int32_t Modo, const std::string& Titulo = "",
                            const std::string& Si = "", const std::string& No = "", const std::string& Cancelar = "",
                            const std::string& Aceptar = "");

}  // namespace lumo
