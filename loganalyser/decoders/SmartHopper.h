#pragma once
// The analyser of the coin recycler's log (SSP): error replies and
// unanswered commands, the unit's identity, events with their amounts,
// payout times, coin levels at the start and at the end, coins added,
// dispensed and moved to the cash box, and the cash deviation.
#include <array>
#include <cstdint>
#include <string>

#include "loganalyser/analyser/AnalysisHost.h"
#include "loganalyser/decoders/ssp/SspDecoder.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class SmartHopper : public SspDecoder {
 public:
  explicit SmartHopper(AnalysisHost& host) : SspDecoder(false), host_(host) {}

  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  void Inicialitza() override;
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r) override;
  void ProcessaPoll(const RegistreCR& r);
  void updateLevel(int32_t valor, int64_t level);
  void coinsSet(const RegistreCR& c);
  void coinsToCashBox(const RegistreCR& r);
  void payout(const RegistreCR& r);
  int64_t CalculaDesviacio();
  void checkDeviation(const RegistreCR& r, const char* correctedText);
  void Compta(int code, int64_t import = 0);

  void identity(ReportList& ctrl) const;
  static void LlistaMonedes(ReportList& ctrl, const char* title, const Denominations& coins, bool all);
  void writeCashBoxCoins(ReportList& ctrl) const;
  std::string averageLine() const;

  AnalysisHost& host_;

  std::string NumSerie, FirmWare, VersioFirmware, DataSet, BuildHopper;
  int32_t CiclesTotals = 0;

  std::array<int16_t, 16> ComptaRespostes{};
  std::array<int16_t, 256> ComptaEvents{};
  std::array<int32_t, 256> ImportEvents{};
  int32_t MonedesDesconegudes = 0;

  Denominations MonedesInicials, MonedesActuals, MonedesAfegides, MonedesCaixa;
  int32_t ImportInicial = 0, ImportReciclador = 0, ImportAfegit = 0;

  int32_t IniciPagament = 0;
  struct {
    int32_t notes = 0, total = 0, maximum = 0, minimum = 0;
    std::string maximumText, minimumText;
  } TempsPagament;

  bool jammed_ = false, fraud_ = false, skipIncomplete_ = false, paying_ = false, DescuadreMostrat = false;
};

}  // namespace logscope
