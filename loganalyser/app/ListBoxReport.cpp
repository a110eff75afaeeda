/*
 * Turns UTF-8 report lines into rows of a list box that the window owns.
 */
#include "loganalyser/app/ListBoxReport.h"

#include <QListWidget>

namespace logscope {

void ListBoxReport::Clear() { list_.clear(); }
int ListBoxReport::ListCount() const { return list_.count(); }

void ListBoxReport::appendCurrent(std::string_view line) {
  list_.addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  // Clearing first leaves the new row alone selected.
  list_.setCurrentRow(list_.count() - 1, QItemSelectionModel::ClearAndSelect);
}

}  // namespace logscope
