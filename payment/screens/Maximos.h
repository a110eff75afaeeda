#pragma once
// The level editor: one row per denomination (or one shared coin row) with
// the value and a field, and an on-screen keypad that types into the field
// that has the focus, for a touch screen. Three modes, by `swMode`:
//
//   "MAX"   the maximum level of every coin and note   -> TWarden.SetMaxLevel
//   "INI"   the initial level, one for all coins        -> DG.Inicials (registry)
//   other   the alarm level, one for all coins           -> TWarden.CoinsLowLevel
//           ("LOW")                                         and SetLowLevelNotes
//
//   Maximos w;  w.DG = &dg;  w.swMode = "MAX";  w.showModal();  w.unload();
//
// "Aceptar Importe" checks every field first (a whole number of pieces,
// 0..32767; the coin alarm level 0..255): a bad one gets a message and the
// focus, and nothing is stored. Enter moves to the next field as Tab does.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "keybutton/BotonQLGrafico.h"
#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"

namespace lumo {

class DadesGlobals;

class Maximos : public LumoWindow {
 public:
  Maximos();

  DadesGlobals* DG = nullptr;
  std::string swMode;

  // The controls, for the tests that drive the window.
  QLabel* ImgCoins;
  QLabel* ImgNotes;
  Shape* Shape2;
  QWidget* Linia;
  std::vector<QLabel*> LblCoin, LblNote;
  std::vector<Shape*> ShpCoin, ShpNote;
  std::vector<QLineEdit*> txtC, txtN;
  std::array<keybutton::BotonQLGrafico*, 10> Bot;
  keybutton::BotonQLGrafico* cmdAnt;
  keybutton::BotonQLGrafico* cmdPos;
  keybutton::BotonQLGrafico* cmdSupr;
  QPushButton* cmdAceptar;
  QPushButton* cmdCancelar;

 protected:
  void loadAtFirstShow() override { Form_Load(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Column {
    std::vector<QLabel*>& labels;
    std::vector<Shape*>& boxes;
    std::vector<QLineEdit*>& fields;
    int left;
  };
  void Form_Load();
  void MostraMaxims();
  void MostraNivells();
  // The next row of a column (the design row first), with its texts.
  void addRow(Column column, const std::string& label, int level);
  void fitRows();
  void cmdAceptar_Click();
  // The field read as pieces up to `highest`; a message and the focus when
  // it holds anything else.
  std::optional<int> level(QLineEdit* field, int highest);

  int bottom_ = 0;
  int designHeight_ = 0;
  QLineEdit* lastField_ = nullptr;
};

}  // namespace lumo
