#pragma once
// The analyser's window: one log file, its device kind, the report list,
// and the print button of the full mode.
#include <string>

#include "platform/forms/Window.h"

class QLabel;
class QListWidget;
class QFrame;

namespace platform::alphabutton {
class AlphaButton;
}

namespace logscope {

class ClsLogscope;

class FrmLogscope : public platform::forms::Window {
  Q_OBJECT
 public:
  explicit FrmLogscope(ClsLogscope& logscope);

  // Makes `path` the window's file, chooses the decoder and fills the list.
  void AnalizarFichero(const std::string& path);

  ClsLogscope& Logscope;
  std::string Fichero;
  bool ModoMostrado = false;

  QLabel* lbTipo() const { return lbTipo_; }
  QLabel* lbFichero() const { return lbFichero_; }
  QListWidget* List() const { return List_; }
  platform::alphabutton::AlphaButton* btnPrint() const { return btnPrint_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ActualizaTitulo();
  void Recoloca();
  bool modeKey(QKeyEvent* event);
  void printList();

  QLabel* lbTipo_;
  QListWidget* List_;
  QLabel* lbFichero_;
  platform::alphabutton::AlphaButton* btnPrint_;
  QFrame* BordeForm_;
};

}  // namespace logscope
