/*
 * Puts translated texts on a window's controls, using the text each one already shows as the
 * default. TradueixForm walks the widgets once, and the first matching type decides how a text is
 * read and written back. Every control lookup goes through the window's own TextForm, which
 * supplies the window's Name as the section.
 */
#include "payment/windows/FormTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>

#include "keybutton/BotonQLGrafico.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/LumoWindow.h"

namespace lumo {

namespace {

// A negative index marks a control outside any array, so index 0 still gets its suffix: lblNiveles
// with index 0 gives "lblNiveles_0".
std::string keyOf(const QWidget* control) {
  const int index = controlIndex(control);
  return index < 0 ? controlName(control) : controlName(control) + "_" + std::to_string(index);
}

QString translated(const platform::forms::Window& window, const QWidget* control, const QString& caption) {
  return QString::fromStdString(TextForm(window, keyOf(control), caption.toStdString()));
}

}  // namespace

std::string TextForm(const platform::forms::Window& window, const std::string& key, const std::string& defaultText) {
  return lumo::TextForm(window.Name(), key, defaultText);
}

void TradueixForm(platform::forms::Window& window) {
  window.setWindowTitle(QString::fromStdString(LlegeixText("GEN", "FrmCaption", "Tillwarden ®")));
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // A widget without an object name has no key to look up.
    if (control->objectName().isEmpty()) continue;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(translated(window, control, label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setText(translated(window, control, button->text()));
    } else if (auto* key = dynamic_cast<keybutton::BotonQLGrafico*>(control)) {
      key->put_Caption(translated(window, control, QString::fromStdString(key->get_Caption())).toStdString());
    } else if (auto* list = qobject_cast<QTreeWidget*>(control)) {
      QTreeWidgetItem* header = list->headerItem();
      for (int column = 0; column < list->columnCount(); ++column) {
        // Columns count from 0 but their keys from 1, so column 0 reads "_COL1". The list's own
        // array index is not part of the key.
        const std::string key = controlName(control) + "_COL" + std::to_string(column + 1);
        header->setText(column, QString::fromStdString(TextForm(window, key, header->text(column).toStdString())));
      }
    }
  }
}

}  // namespace lumo
