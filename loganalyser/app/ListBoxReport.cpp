#include "loganalyser/app/ListBoxReport.h"

#include <QListWidget>

namespace logscope {

void LlistaQt::Clear() { list_.clear(); }
int LlistaQt::ListCount() const { return list_.count(); }

void LlistaQt::AfegeixActual(std::string_view line) {
  list_.addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  list_.setCurrentRow(list_.count() - 1, QItemSelectionModel::ClearAndSelect);
}

}  // namespace logscope
