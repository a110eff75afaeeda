#pragma once
// The analyser of the note payout unit's log (a note recycler with its note
// validator, spoken to in SSP): time-outs, error responses, reject reasons,
// poll events with their money, the unit's identity, four note stocks,
// acceptance and payout times and the running cash deviation.
#include <array>
#include <cstdint>
#include <string>

#include "loganalyser/analyser/AnalysisHost.h"
#include "loganalyser/decoders/ssp/SspDecoder.h"
#include "loganalyser/decoders/ssp/SspIdentity.h"
#include "loganalyser/decoders/ssp/SspRejects.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class SmartPayout : public SspDecoder {
 public:
  // Reads `LogDetailFile`: "S" sends the acceptance and payout times to the
  // timing files.
  explicit SmartPayout(AnalysisHost& host);

  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  struct Temps {
    int32_t notes = 0;  // 16-bit for the acceptance times, 32-bit for payouts
    int32_t total = 0;
    int32_t maximum = 0;
    int16_t notesAtMaximum = 0;
    std::string maximumText;
  };

  void Inicialitza() override;
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r) override;
  void processCommand(const RegistreCR& c, const RegistreCR& r);
  void ProcessaSetup(const RegistreCR& r);
  void ProcessaPoll(const RegistreCR& r);
  void processLevels(const RegistreCR& r);
  void ProcessaNivell(const RegistreCR& c, const RegistreCR& r);
  void updateLevel(const std::string& cc, int32_t valor, int64_t level);
  void noteAccepted(const RegistreCR& r, bool recycler);
  void countJam(const RegistreCR& r, int k);
  void ReassignaCanals();
  int64_t CalculaDesviacio();
  void checkDeviation(const RegistreCR& r, bool allLevels);
  void Compta(int code);
  int channelIndex(int channel) const;

  void writeTimes(ReportList& ctrl, const char* title, const Temps& t, bool withNotes) const;
  static void Notes(ReportList& ctrl, const char* title, const Denominations& notes, int width, bool withCode);

  AnalysisHost& host_;
  bool DetallTemps = false;

  SspIdentity identity;

  std::array<int16_t, 16> ComptaRespostes{};
  SspRejects rejects;
  std::array<int16_t, 256> ComptaEvents{};
  std::array<int32_t, 256> ImportEvents{};
  int32_t CreditsDespresRebuig = 0;
  bool rejectPending_ = false;

  std::array<int32_t, 25> ValorCanal{};
  std::array<std::string, 25> MonedaCanal{};
  bool CanalsConeguts = false;

  Denominations NotesInicials, NotesInserides, NotesActuals, NotesCaixa;
  int32_t ImportInicial = 0;

  int32_t lastValue_ = 0;
  std::string lastCurrency_;

  int32_t IniciLectura = 0;
  Temps TempsReciclador, TempsCaixa, TempsPagament;
  int32_t IniciPagament = 0;
  bool noteInBezel_ = false;  // the previous poll response held Note Held In Bezel

  bool jammed_ = false, skipIncomplete_ = false, cashBoxRemoved_ = false, DescuadreMostrat = false;
};

}  // namespace logscope
