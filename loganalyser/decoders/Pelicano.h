#pragma once
// The analyser of the bulk coin validator's log (a Pelicano validator that
// passes the accepted coins on to the coin recycler, spoken to in ccTalk):
// unanswered commands, identity, the coin table, coins accepted per channel,
// coins validated but sent away, and the validator's error codes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "loganalyser/analyser/IAnalizer.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class Pelicano : public IAnalizer {
 public:
  Pelicano() { Inicialitza(); }

  void ParsejaFitxer(const std::string& fitxer) override;
  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  void Inicialitza();
  void LlegeixBinari(const FileBytes& b);
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r);
  void BufferEvents(const RegistreCR& r);
  void ProcessaEvent(uint8_t a, uint8_t b);
  void LlegeixCanal(const RegistreCR& c, const RegistreCR& r);
  void identity(ReportList& ctrl) const;

  std::string Fitxer;
  std::array<int16_t, 256> ComptaErrors{};
  std::array<int16_t, 17> Acceptades{};
  std::array<int32_t, 17> ValorCanal{};
  std::array<std::string, 17> CCCanal{};
  int UltimEvent = 0;
  int16_t Rebutjades = 0, TimeOuts = 0;
  std::string FirmWare, NumSerie;
  int32_t BytesBrossa = 0;

  RegistreCR command_, response_;
};

}  // namespace logscope
