#include "loganalyser/decoders/ssp/SspIdentity.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/Moneda.h"

namespace logscope {

std::string NumeroSerie(const RegistreCR& r) {
  return std::to_string(static_cast<uint32_t>(r.dada(1)) << 24 | r.dada(2) << 16 | r.dada(3) << 8 | r.dada(4));
}

void IdentitatSSP::Serie(const RegistreCR& c, const RegistreCR& r) {
  AfegeixSiNoHiEs(c.Longitud() == 1 ? NumSerie : NumSeriePayout, NumeroSerie(r));
}

void IdentitatSSP::Builds(const RegistreCR& r) {
  BuildValidador = std::to_string(r.dada(4));
  BuildPayout = std::to_string(r.dada(5));
}

int32_t IdentitatSSP::Cicles(const RegistreCR& r) {
  int32_t suma = 0;
  for (int k = 2; k <= 18; k += 4) Suma32(suma, Llegeix32(r, RegistreCR::kCapcalera + k));
  return suma;
}

void IdentitatSSP::Informe(LlistaInforme& ctrl, const char* model) const {
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  if (!NumSeriePayout.empty()) EscriuLinia(ctrl, "Serial Number Payout " + NumSeriePayout);
  std::string firmware;
  if (!FirmWare.empty()) firmware = "FirmWare " + FirmWare;
  if (!DataSet.empty()) firmware += (firmware.empty() ? "" : " ") + std::string("DataSet ") + DataSet;
  if (!firmware.empty()) EscriuLinia(ctrl, firmware);
  if (!BuildValidador.empty()) {
    EscriuLinia(ctrl, "Build Revision " + std::string(model) + " " + BuildValidador);
    if (!BuildPayout.empty()) EscriuLinia(ctrl, "Build Revision Payout " + BuildPayout);
  }
  if (CiclesTotals > 0) EscriuLinia(ctrl, "Total Cicles " + std::to_string(CiclesTotals));
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
}

}  // namespace logscope
