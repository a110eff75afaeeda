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

class SmartHopper : public DecodificadorSSP {
 public:
  explicit SmartHopper(EntornAnalisi& entorn) : DecodificadorSSP(false), entorn_(entorn) {}

  void PosParseja(LlistaInforme& ctrl) override;
  void PosParsejaLumo(LlistaInforme& ctrl) override;

 private:
  void Inicialitza() override;
  void ProcessaParella(const RegistreCR& c, const RegistreCR& r) override;
  void ProcessaPoll(const RegistreCR& r);
  void ActualitzaNivell(int32_t valor, int64_t nivell);
  void MonedesFixades(const RegistreCR& c);
  void MonedesACaixa(const RegistreCR& r);
  void Pagament(const RegistreCR& r);
  int64_t CalculaDesviacio();
  void ComprovaDesviacio(const RegistreCR& r, const char* textCorregit);
  void Compta(int code, int64_t import = 0);

  void Identitat(LlistaInforme& ctrl) const;
  static void LlistaMonedes(LlistaInforme& ctrl, const char* titol, const Monedes& monedes, bool totes);
  void MonedesCaixaInforme(LlistaInforme& ctrl) const;
  std::string LiniaMitjana() const;

  EntornAnalisi& entorn_;

  std::string NumSerie, FirmWare, VersioFirmware, DataSet, BuildHopper;
  int32_t CiclesTotals = 0;

  std::array<int16_t, 16> ComptaRespostes{};
  std::array<int16_t, 256> ComptaEvents{};
  std::array<int32_t, 256> ImportEvents{};
  int32_t MonedesDesconegudes = 0;

  Monedes MonedesInicials, MonedesActuals, MonedesAfegides, MonedesCaixa;
  int32_t ImportInicial = 0, ImportReciclador = 0, ImportAfegit = 0;

  int32_t IniciPagament = 0;
  struct {
    int32_t notes = 0, total = 0, maxim = 0, minim = 0;
    std::string textMaxim, textMinim;
  } TempsPagament;

  bool encallat_ = false, frau_ = false, saltaIncompleta_ = false, pagant_ = false, DescuadreMostrat = false;
};

}  // namespace logscope
