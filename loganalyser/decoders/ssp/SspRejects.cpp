/*
 * Tallies reject reasons in a table indexed by code and prints the non-zero ones in ascending
 * order.
 */
#include "loganalyser/decoders/ssp/SspRejects.h"

#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

void SspRejects::note(const RegistreCR& r) {
  asked = true;
  const int reason = r.data(1);
  // Codes 0 to 32 fill the 33 slots; 33 would index past the array.
  if (reason <= 32) add16(counts[static_cast<size_t>(reason)], 1);
}

void SspRejects::writeReport(ReportList& ctrl, int width) const {
  if (!asked) return;
  for (int i = 0; i <= 32; ++i)
    if (counts[static_cast<size_t>(i)] > 0)
      writeCountLine(ctrl, counts[static_cast<size_t>(i)], width, " Reject Code (0x" + Hex(i) + ")");
}

}  // namespace logscope
