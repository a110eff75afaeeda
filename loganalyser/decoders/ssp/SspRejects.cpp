#include "loganalyser/decoders/ssp/SspRejects.h"

#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

void SspRejects::note(const RegistreCR& r) {
  asked = true;
  const int motiu = r.data(1);
  if (motiu <= 32) add16(counts[static_cast<size_t>(motiu)], 1);
}

void SspRejects::writeReport(ReportList& ctrl, int ample) const {
  if (!asked) return;
  for (int i = 0; i <= 32; ++i)
    if (counts[static_cast<size_t>(i)] > 0)
      writeCountLine(ctrl, counts[static_cast<size_t>(i)], ample, " Reject Code (0x" + Hex(i) + ")");
}

}  // namespace logscope
