#include "loganalyser/decoders/ssp/SspRejects.h"

#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

void RebuigsSSP::Anota(const RegistreCR& r) {
  HiHa = true;
  const int motiu = r.dada(1);
  if (motiu <= 32) Suma16(Comptes[static_cast<size_t>(motiu)], 1);
}

void RebuigsSSP::Informe(LlistaInforme& ctrl, int ample) const {
  if (!HiHa) return;
  for (int i = 0; i <= 32; ++i)
    if (Comptes[static_cast<size_t>(i)] > 0)
      EscriuMissatge(ctrl, Comptes[static_cast<size_t>(i)], ample, " Reject Code (0x" + Hex(i) + ")");
}

}  // namespace logscope
