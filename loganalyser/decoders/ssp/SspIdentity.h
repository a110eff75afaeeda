#pragma once
// The identity of an SSP note validator with its payout (the NV11 and the
// note payout unit): serial numbers, firmware, data set, build revisions and
// total cycles as the units answer them, and the lines that head the report.
#include <cstdint>
#include <string>

#include "loganalyser/analyser/ReportList.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

// The serial number in a response to 0x0C (big-endian after the status byte).
std::string serialNumber(const RegistreCR& r);

struct SspIdentity {
  std::string NumSerie, NumSeriePayout, FirmWare, DataSet, buildValidator, BuildPayout;
  int32_t CiclesTotals = 0;

  // 0x0C: a command with no address byte asks the validator; one with it, the payout.
  void serial(const RegistreCR& c, const RegistreCR& r);
  // 0x4F: the build revisions of the validator and of the payout.
  void builds(const RegistreCR& r);
  // 0x58: the cycles of the five counters added up.
  static int32_t cycles(const RegistreCR& r);

  // The identity lines, the validator's build named after `model`, and a
  // blank line after them when the report holds any line.
  void writeReport(ReportList& ctrl, const char* model) const;
};

}  // namespace logscope
