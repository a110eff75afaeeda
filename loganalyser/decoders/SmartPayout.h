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

class SmartPayout : public DecodificadorSSP {
 public:
  // Reads `LogDetailFile`: "S" sends the acceptance and payout times to the
  // timing files.
  explicit SmartPayout(EntornAnalisi& entorn);

  void PosParseja(LlistaInforme& ctrl) override;
  void PosParsejaLumo(LlistaInforme& ctrl) override;

 private:
  struct Temps {
    int32_t notes = 0;  // 16-bit for the acceptance times, 32-bit for payouts
    int32_t total = 0;
    int32_t maxim = 0;
    int16_t notesAlMaxim = 0;
    std::string textMaxim;
  };

  void Inicialitza() override;
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r) override;
  void ProcessaComanda(const RegistreCR& c, const RegistreCR& r);
  void ProcessaSetup(const RegistreCR& r);
  void ProcessaPoll(const RegistreCR& r);
  void ProcessaNivells(const RegistreCR& r);
  void ProcessaNivell(const RegistreCR& c, const RegistreCR& r);
  void ActualitzaNivell(const std::string& cc, int32_t valor, int64_t nivell);
  void NotaAcceptada(const RegistreCR& r, bool reciclador);
  void Encallament(const RegistreCR& r, int k);
  void ReassignaCanals();
  int64_t CalculaDesviacio();
  void ComprovaDesviacio(const RegistreCR& r, bool totsElsNivells);
  void Compta(int code);
  int canal(int channel) const;

  void Temporitzacio(LlistaInforme& ctrl, const char* titol, const Temps& t, bool ambNotes) const;
  static void Notes(LlistaInforme& ctrl, const char* titol, const Monedes& notes, int ampla, bool ambCodi);

  EntornAnalisi& entorn_;
  bool DetallTemps = false;

  IdentitatSSP Identitat;

  std::array<int16_t, 16> ComptaRespostes{};
  RebuigsSSP Rebuigs;
  std::array<int16_t, 256> ComptaEvents{};
  std::array<int32_t, 256> ImportEvents{};
  int32_t CreditsDespresRebuig = 0;
  bool rebuigPendent_ = false;

  std::array<int32_t, 25> ValorCanal{};
  std::array<std::string, 25> MonedaCanal{};
  bool CanalsConeguts = false;

  Monedes NotesInicials, NotesInserides, NotesActuals, NotesCaixa;
  int32_t ImportInicial = 0;

  int32_t ultimValor_ = 0;
  std::string ultimCC_;

  int32_t IniciLectura = 0;
  Temps TempsReciclador, TempsCaixa, TempsPagament;
  int32_t IniciPagament = 0;
  bool bitllo_ = false;  // the previous poll response held Note Held In Bezel

  bool encallat_ = false, saltaIncompleta_ = false, caixaTreta_ = false, DescuadreMostrat = false;
};

}  // namespace logscope
