#pragma once
// The window's list box as the report list of a decoder.
#include "loganalyser/analyser/ReportList.h"

class QListWidget;

namespace logscope {

class ListBoxReport : public ReportList {
 public:
  explicit ListBoxReport(QListWidget& list) : list_(list) {}
  void Clear() override;
  int ListCount() const override;
  void appendCurrent(std::string_view line) override;

 private:
  QListWidget& list_;
};

}  // namespace logscope
