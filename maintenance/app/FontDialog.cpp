/*
 * Lets the user choose a font through a real dialog or through a replaceable function that answers
 * in its place. showFont() hands a copy of the stored values to whichever is in force and stores
 * the copy only on confirmation. The answering function is shared by every FontDialog in the
 * process, while the chosen values belong to each object.
 */
#include "maintenance/app/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>

namespace maintenance {

namespace pf = platform::forms;

namespace {

// A function-local static is built on first use, so an answerer can be set even while other
// statics are still being initialised.
FontDialog::Answerer& answererSlot() {
  static FontDialog::Answerer answerer;
  return answerer;
}

// The colours the system's font dialog offers.
constexpr std::pair<const char*, pf::OleColor> kColours[] = {
    {"Negro", 0x000000},       {"Granate", 0x000080}, {"Verde", 0x008000},         {"Aceituna", 0x008080},
    {"Azul marino", 0x800000}, {"Púrpura", 0x800080}, {"Verde azulado", 0x808000}, {"Gris", 0x808080},
    {"Plata", 0xC0C0C0},       {"Rojo", 0x0000FF},    {"Lima", 0x00FF00},          {"Amarillo", 0x00FFFF},
    {"Azul", 0xFF0000},        {"Fucsia", 0xFF00FF},  {"Aguamarina", 0xFFFF00},    {"Blanco", 0xFFFFFF}};

bool runDialog(FontChoice& choice) {
  QDialog dialog;
  dialog.setWindowTitle("Fuente");
  auto* form = new QFormLayout(&dialog);
  auto* name = new QFontComboBox(&dialog);
  name->setCurrentFont(QFont(QString::fromStdString(choice.name)));
  auto* size = new QDoubleSpinBox(&dialog);
  // The range also limits the value set next: a stored size of 250 is shown as 200.
  size->setRange(1, 200);
  size->setDecimals(1);
  size->setValue(choice.size);
  auto* colour = new QComboBox(&dialog);
  for (const auto& [label, value] : kColours) {
    colour->addItem(QString::fromUtf8(label), static_cast<uint>(value));
    // The entry just added is at count() - 1, so the matching colour is selected as the list is
    // filled.
    if (value == choice.colour) colour->setCurrentIndex(colour->count() - 1);
  }
  QCheckBox* flags[] = {new QCheckBox("Negrita"), new QCheckBox("Cursiva"), new QCheckBox("Subrayado"),
                        new QCheckBox("Tachado")};
  // Same order as the check boxes above, since both loops pair them by index: 0 is bold, 3 is
  // strikeout.
  bool* values[] = {&choice.bold, &choice.italic, &choice.underline, &choice.strikeout};
  form->addRow("Fuente", name);
  form->addRow("Tamaño", size);
  for (int i = 0; i < 4; ++i) {
    flags[i]->setChecked(*values[i]);
    form->addRow(flags[i]);
  }
  form->addRow("Color", colour);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Nothing has been written to choice up to here, so cancelling leaves it untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  choice.name = name->currentFont().family().toStdString();
  choice.size = size->value();
  for (int i = 0; i < 4; ++i) *values[i] = flags[i]->isChecked();
  choice.colour = colour->currentData().toUInt();
  return true;
}

}  // namespace

// Hands back the function it replaces, so a caller can put it back afterwards.
FontDialog::Answerer FontDialog::setAnswerer(Answerer answerer) {
  Answerer previous = std::move(answererSlot());
  answererSlot() = std::move(answerer);
  return previous;
}

bool FontDialog::showFont() {
  FontChoice shown = values_;
  const bool confirmed = answererSlot() ? answererSlot()(shown) : runDialog(shown);
  if (confirmed) values_ = shown;
  return confirmed;
}

}  // namespace maintenance
