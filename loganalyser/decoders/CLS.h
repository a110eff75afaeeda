#pragma once
// The analyser of the CLS coin recycler's log (a coin acceptor feeding up
// to eight hoppers behind a main controller, in a ccTalk-style protocol):
// unanswered and refused commands, identity, dispensing commands and their
// duration, state changes, the acceptor, dispenser and system event buffers
// turned into error counts and event lists, the coin table and four coin
// stocks (initial, added, dispensed, final).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "loganalyser/analyser/IAnalizer.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class CLS : public IAnalizer {
 public:
  CLS() { Inicialitza(); }

  void ParsejaFitxer(const std::string& fitxer) override;
  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  struct Event {
    uint8_t A, B;
    int32_t count;
  };
  enum class Buffer { Acceptor, Dispenser, System };

  void Inicialitza();
  void loadCoinTable(const FileBytes& b);
  void LlegeixBinari(const FileBytes& b);
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r);
  void processSubcommand(const RegistreCR& c, const RegistreCR& r);
  void readBuffer(const RegistreCR& r, Buffer which);
  void EventAcceptor(uint8_t a, uint8_t b);
  void EventDispenser(uint8_t a, uint8_t b);
  void EventSistema(uint8_t a, uint8_t b);
  void countError(int x);
  static void countEvent(std::vector<Event>& list, uint8_t a, uint8_t b);
  Moneda coinEntry(int k) const;
  void addCoins(Denominations& stock, int k, int n);
  void MonedesPerDefecte();
  void identity(ReportList& ctrl) const;
  void Comandes(ReportList& ctrl) const;
  void LlistaMonedes(ReportList& ctrl, const Denominations& stock, bool all) const;
  void writeCoinSections(ReportList& ctrl) const;

  std::string Fitxer;
  std::array<int16_t, 256> ComptaComandes{};
  std::array<int16_t, 256> ComptaErrors{};
  std::array<int32_t, 17> ValorCanal{};
  std::array<std::string, 17> CCCanal{};
  std::array<uint8_t, 17> HopperMoneda{};
  int UltimAcceptor = 0, UltimDispenser = 0, UltimSistema = 0;
  int16_t TimeOuts = 0;
  int32_t Nacks = 0;
  std::string FirmWare, NumSerie, NumSerieBCD;
  int32_t BytesBrossa = 0;
  Denominations MonedesInicials, MonedesAfegides, MonedesDispensades, MonedesFinals;
  int32_t IniciDispensa = 0, TempsDispensa = 0, NumDispenses = 0;
  std::vector<Event> EventsSistema, EventsAcceptor, EventsDispenser;
  bool DesviatPendent = false;
  uint8_t DesviatMonedes = 0;
  uint8_t UltimEstat = 0;
  std::array<int32_t, 33> ComptaEstats{};

  RegistreCR command_, response_;
};

}  // namespace logscope
