#pragma once
// The analyser of the NV11 note recycler's log (an NV9 validator with its
// note float, the Payout, spoken to in SSP): time-outs, negative responses,
// reject reasons, poll events with the money they carry, the unit's
// identity, five note stocks and the cash deviation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "loganalyser/decoders/ssp/SspDecoder.h"
#include "loganalyser/decoders/ssp/SspIdentity.h"
#include "loganalyser/decoders/ssp/SspRejects.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class NV11 : public SspDecoder {
 public:
  NV11() : SspDecoder(false) { Inicialitza(); }

  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  void Inicialitza() override;
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r) override;
  void ProcessaPoll(const RegistreCR& r);
  std::string ProcessaSetup(const RegistreCR& r);
  const Moneda& BuscaCanal(int c);
  void Compta(int code, int64_t import);
  int64_t ImportReciclador() const;
  int64_t CalculaDesviacio() const;
  void Notes(ReportList& ctrl, const char* title, const Denominations& notes) const;

  SspIdentity identity;

  std::array<int16_t, 17> ComptaRespostes{};  // 16: Pay2Stack
  int16_t BuidatNecessari = 0;
  SspRejects rejects;
  std::array<int32_t, 256> ComptaEvents{};
  std::array<int32_t, 256> ImportEvents{};
  int16_t CreditsDespresRebuig = 0;
  bool rejectPending_ = false;
  int32_t DobleDispensat = 0, DobleNotaCaixa = 0;

  bool Dispensant = false, unsafeJam_ = false, cashBoxRemoved_ = false;
  int32_t UltimValor = 0;

  std::optional<Denominations> Canals;
  Moneda placeholder_;
  Denominations NotesInicials, NotesActuals, NotesInserides, NotesDispensades, NotesCaixa;
  int32_t ImportInicial = 0;
};

}  // namespace logscope
