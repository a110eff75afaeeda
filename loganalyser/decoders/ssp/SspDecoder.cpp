#include "loganalyser/decoders/ssp/SspDecoder.h"

#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/SspLog.h"

namespace logscope {

namespace {

// The outcome of an exchange whose response arrived.
constexpr int kRespost = 3;

}  // namespace

void DecodificadorSSP::ParsejaFitxer(const std::string& fitxer) {
  Fitxer = fitxer;
  TimeOuts = 0;
  timeOutRun_ = false;
  Inicialitza();
  // Any decoding error ends the reading; what was counted stays.
  const LecturaSSP lectura =
      LlegeixLogSSP(fitxer, comanda_, resposta_, [this](const RegistreCR& c, const RegistreCR& r) {
        if (r.Estat() != kRespost) {
          if (!timeOutRun_) ComptaTimeOut();
          timeOutRun_ = true;
          return true;
        }
        timeOutRun_ = false;
        ProcessaParella(c, r);
        return true;
      });
  BytesBrossa = lectura.BytesBrossa;
}

void DecodificadorSSP::ComptaTimeOut() {
  if (!saturaTimeOuts_)
    Suma16(TimeOuts, 1);
  else if (TimeOuts < INT16_MAX)
    ++TimeOuts;
}

}  // namespace logscope
