/*
 * Shows file dialogs in two steps: SetupFileDialog stores the settings in one shared record, and
 * ShowFileDialog builds a Qt dialog from it and returns the chosen paths. Without a setup, or when
 * the user cancels, the result is empty. The record outlives the dialog, so another show reuses it
 * until the next setup.
 */
#include "ctrlmanager/app/FileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace ctrlmanager {

namespace {

struct DialogRecord {
  // Becomes null if the widget is destroyed between setup and show, so the dialog then simply has
  // no parent.
  QPointer<QWidget> owner;
  QString title;
  QStringList filters;
  QString initialFolder;
  QString defaultName;
  bool thumbnails = false;
  bool severalFiles = false;
};

DialogRecord record;
bool DialogReady = false;

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void SetupFileDialog(std::string_view, QWidget* owner, std::string_view title, std::string_view filter,
                     std::string_view initialFolder, std::string_view defaultName, bool thumbnails, bool severalFiles) {
  // Clears the previous filters, which are appended below and would otherwise pile up.
  record = {};
  record.owner = owner;
  record.title = fromUtf8(title);
  for (const auto& f : nameFilters(filter)) record.filters << QString::fromStdString(f);
  record.initialFolder = fromUtf8(initialFolder);
  record.defaultName = fromUtf8(defaultName);
  record.thumbnails = thumbnails;
  record.severalFiles = severalFiles;
  DialogReady = true;
}

FileDialogResult ShowFileDialog(std::string_view kind) {
  if (!DialogReady) return {};
  // "A" opens; any other kind saves.
  const bool open = kind == "A";
  QFileDialog dialog(record.owner, record.title, record.initialFolder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The system's dialogs asked nothing before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setViewMode(record.thumbnails ? QFileDialog::List : QFileDialog::Detail);
  dialog.setNameFilters(record.filters);
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Saving must accept a name that does not exist yet, so severalFiles counts only when opening.
  dialog.setFileMode(!open                 ? QFileDialog::AnyFile
                     : record.severalFiles ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  if (!record.defaultName.isEmpty()) dialog.selectFile(record.defaultName);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::string> chosen;
  for (const auto& path : dialog.selectedFiles()) chosen.push_back(path.toStdString());
  return fileDialogResult(chosen);
}

}  // namespace ctrlmanager
