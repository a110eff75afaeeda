#pragma once
// The reject reasons an SSP note unit gives to 0x17 (the NV11 and the note
// payout unit), counted per reason, and their lines in the report.
#include <array>
#include <cstdint>

#include "loganalyser/analyser/ReportList.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

struct SspRejects {
  std::array<int16_t, 33> counts{};
  bool asked = false;  // the unit was asked at least once

  // A reason past the last one known is not counted.
  void note(const RegistreCR& r);
  // One line per reason seen, its count `width` wide.
  void writeReport(ReportList& ctrl, int width) const;
};

}  // namespace logscope
