/*
 * Turns answers from the validator and its payout into text held in one struct, then prints just
 * the fields that were filled. The cycle sum is only returned, so the caller has to store it in
 * CiclesTotals.
 */
#include "loganalyser/decoders/ssp/SspIdentity.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/Moneda.h"

namespace logscope {

std::string serialNumber(const RegistreCR& r) {
  // The cast keeps a first byte of 0x80 or more out of an int's sign bit; bytes 00 12 D6 87 give
  // 1234567.
  return std::to_string(static_cast<uint32_t>(r.data(1)) << 24 | r.data(2) << 16 | r.data(3) << 8 | r.data(4));
}

void SspIdentity::serial(const RegistreCR& c, const RegistreCR& r) {
  appendIfAbsent(c.Longitud() == 1 ? NumSerie : NumSeriePayout, serialNumber(r));
}

void SspIdentity::builds(const RegistreCR& r) {
  buildValidator = std::to_string(r.data(4));
  BuildPayout = std::to_string(r.data(5));
}

int32_t SspIdentity::cycles(const RegistreCR& r) {
  int32_t total = 0;
  // Reads five 32-bit counters, at offsets 2, 6, 10, 14 and 18 past the header.
  for (int k = 2; k <= 18; k += 4) add32(total, Llegeix32(r, RegistreCR::kHeader + k));
  return total;
}

void SspIdentity::writeReport(ReportList& ctrl, const char* model) const {
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  if (!NumSeriePayout.empty()) EscriuLinia(ctrl, "Serial Number Payout " + NumSeriePayout);
  std::string firmware;
  if (!FirmWare.empty()) firmware = "FirmWare " + FirmWare;
  if (!DataSet.empty()) firmware += (firmware.empty() ? "" : " ") + std::string("DataSet ") + DataSet;
  if (!firmware.empty()) EscriuLinia(ctrl, firmware);
  if (!buildValidator.empty()) {
    EscriuLinia(ctrl, "Build Revision " + std::string(model) + " " + buildValidator);
    if (!BuildPayout.empty()) EscriuLinia(ctrl, "Build Revision Payout " + BuildPayout);
  }
  if (CiclesTotals > 0) EscriuLinia(ctrl, "Total Cicles " + std::to_string(CiclesTotals));
  // Lines already in the list before this call count too.
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
}

}  // namespace logscope
