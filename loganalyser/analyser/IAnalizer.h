#pragma once
// The contract of a decoder. The window creates one decoder per analysis,
// calls ParsejaFitxer once, then exactly one of PosParseja (full report) or
// PosParsejaLumo (simplified report) with its emptied list, and drops it.
// No error leaves these calls: a file that cannot be read or decoded ends
// the reading quietly and the report shows what was gathered.
#include <string>

#include "loganalyser/analyser/ReportList.h"

namespace logscope {

class IAnalizer {
 public:
  virtual ~IAnalizer() = default;
  // Reads and decodes the whole log at `fitxer`.
  virtual void ParsejaFitxer(const std::string& fitxer) = 0;
  virtual void PosParseja(ReportList& ctrl) = 0;
  virtual void PosParsejaLumo(ReportList& ctrl) = 0;
};

}  // namespace logscope
