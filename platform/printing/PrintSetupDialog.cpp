/*
 * Asks for a printer, a number of copies and an orientation, either through an installed answerer
 * or through a modal Qt dialog built anew for each call. The answerer is kept in one static
 * function object, and while it is empty the dialog is shown.
 */
#include "platform/printing/PrintSetupDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::printing {

namespace {

PrintSetupAnswerer& answerer() {
  static PrintSetupAnswerer a;
  return a;
}

}  // namespace

// Passing the returned function back in restores the earlier state, even when it was empty.
PrintSetupAnswerer setPrintSetupAnswerer(PrintSetupAnswerer a) {
  PrintSetupAnswerer old = std::move(answerer());
  answerer() = std::move(a);
  return old;
}

bool showPrintSetup(QWidget* owner, const std::vector<std::string>& printers, PrintSetup& setup) {
  // The answerer's result and its changes to `setup` go back as they are; the limits of the
  // dialog's fields do not apply.
  if (answerer()) return answerer()(printers, setup);

  QDialog dialog(owner);
  dialog.setWindowTitle(QObject::tr("Configurar impresión"));
  auto* form = new QFormLayout;
  auto* printer = new QComboBox;
  for (const auto& name : printers) printer->addItem(QString::fromStdString(name));
  // A name that is not in the list leaves the first printer selected.
  printer->setCurrentText(QString::fromStdString(setup.deviceName));
  auto* copies = new QSpinBox;
  // The range must come before the value: a spin box starts with a maximum of 99 and would cut 150
  // down to that.
  copies->setRange(1, 999);
  copies->setValue(setup.copies < 1 ? 1 : setup.copies);
  auto* portrait = new QRadioButton(QObject::tr("Vertical"));
  auto* landscape = new QRadioButton(QObject::tr("Horizontal"));
  (setup.landscape ? landscape : portrait)->setChecked(true);
  auto* orientation = new QVBoxLayout;
  orientation->addWidget(portrait);
  orientation->addWidget(landscape);
  form->addRow(QObject::tr("Impresora:"), printer);
  form->addRow(QObject::tr("Copias:"), copies);
  form->addRow(QObject::tr("Orientación:"), orientation);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Attaching the form here makes the dialog the parent of its widgets, so they are freed with it
  // on return.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // On cancel `setup` is left untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  setup.deviceName = printer->currentText().toStdString();
  setup.copies = copies->value();
  setup.landscape = landscape->isChecked();
  return true;
}

}  // namespace platform::printing
