#pragma once
// The button picture editor (DishTiles, GroupTiles): a square tile with a
// background colour and a text in a chosen font, saved as a bitmap named
// after the button's code in the build's picture folder.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

#include "maintenance/app/FontDialog.h"
#include "maintenance/core/ProgramFolder.h"
#include "maintenance/core/TileSettings.h"
#include "platform/forms/Window.h"

namespace maintenance {

// IMAGEN: a drawing surface inside a thin frame that keeps what was drawn.
class TileSurface : public QFrame {
 public:
  TileSurface(QWidget* parent, int side);
  QImage& image() { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// A swatch: a plain rectangle that reports its click.
class Swatch : public QLabel {
 public:
  Swatch(QWidget* parent, std::function<void()> clicked) : QLabel(parent), clicked_(std::move(clicked)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override { clicked_(); }

 private:
  std::function<void()> clicked_;
};

class TileEditorForm : public platform::forms::Window {
 public:
  TileEditorForm(ProgramFolder folder, const TileSettings& settings);

  // Window load, with the whole argument text of the command line.
  void start(const std::string& commandLine);
  // The program's life: the window shown with its load run, until the
  // editor is left (saved, left without saving, or closed).
  void run(const std::string& commandLine);
  bool ended() const { return ended_; }

  QLineEdit* CODIGO;
  QLineEdit* DESCRIPCION;
  QPlainTextEdit* DESCRI;
  TileSurface* IMAGEN;
  QLineEdit* NOMFUENTE;
  QLineEdit* TAMFUENTE;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;
  std::array<Swatch*, 12> FONDO;
  FontDialog DIALOG;

 private:
  void redraw();
  void setTileFont(const QFont& font, platform::forms::OleColor colour);
  void changeFont();
  void createAutomatically();
  void save();
  void endProgram();

  ProgramFolder folder_;
  const TileSettings& settings_;
  platform::forms::OleColor background_;
  platform::forms::OleColor textColour_;
  QFont font_;
  bool ended_ = false;
};

}  // namespace maintenance
