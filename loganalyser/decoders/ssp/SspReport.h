#pragma once
// The parts of the report the SSP note units (the NV11 and the note payout
// unit) write alike.
#include <array>
#include <cstdint>
#include <string>

#include "loganalyser/analyser/ReportList.h"
#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

struct EventWidths {
  int count;
  int amount;
};

// The "Events..." lines: one for each event seen, with its count, name, code
// and money. The line of the rejections also shows how many credits followed
// a rejection and their share of all credits (0xEE), which tells a unit that
// rejects notes it then takes. `Count` is the width the decoder keeps its
// event counts in.
template <typename Count>
void writeEvents(ReportList& ctrl, const std::array<Count, 256>& counts, const std::array<int32_t, 256>& imports,
                 const char* (*label)(int), EventWidths widths, int64_t creditsDespresRebuig) {
  EscriuLinia(ctrl, "Events...");
  for (int code = 1; code <= 255; ++code) {
    const int32_t count = counts[static_cast<size_t>(code)];
    if (count <= 0) continue;
    std::string lineText = std::string(1, TAB) + FormataNum(count, widths.count) + " " + label(code) + "(0x" +
                           Hex(code) + ")" + FormataImport(imports[static_cast<size_t>(code)], widths.amount);
    if (code == 0xEC) {
      lineText += " (" + std::to_string(creditsDespresRebuig) + ") ";
      if (counts[0xEE] > 0) lineText += std::to_string(creditsDespresRebuig * 100 / counts[0xEE]) + "%";
    }
    EscriuLinia(ctrl, lineText);
  }
}

// The simplified report's advice when the credits that followed a rejection
// pass `threshold` percent of all credits.
inline void adviseOnRejects(ReportList& ctrl, bool hiHaRebuigs, int64_t creditsDespresRebuig, int64_t credits,
                            double threshold) {
  if (!hiHaRebuigs || credits <= 0) return;
  const double rejected = 100.0 * creditsDespresRebuig / credits;
  if (rejected > threshold)
    writeCountLine(ctrl, static_cast<int64_t>(roundHalfEven(rejected)), 4, "% of notes rejected.",
                   {"These unit has too much Rejections.", "Consider cleaning the unit."});
}

// The simplified report's advice on jammed notes (0xD5) and notes jammed
// safely (0xE9).
template <typename Count>
void adviseOnJams(ReportList& ctrl, const std::array<Count, 256>& counts) {
  if (counts[0xD5] > 0)
    writeCountLine(
        ctrl, counts[0xD5], 4, " Jammed.",
        {"Note jammed.", "Try power off/on. Sometimes the unit recovers by itself.", "Remove the unit and unjam it."});
  if (counts[0xE9] > 0)
    writeCountLine(ctrl, counts[0xE9], 4, " Safe jam.",
                   {"Note jammed on cashbox or Payout.", "Try power off/on. Sometimes the unit recovers by itself.",
                    "Remove the unit and unjam it."});
}

}  // namespace logscope
