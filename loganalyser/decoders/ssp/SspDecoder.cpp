#include "loganalyser/decoders/ssp/SspDecoder.h"

#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/SspLog.h"

namespace logscope {

namespace {

// The outcome of an exchange whose response arrived.
constexpr int kAnswered = 3;

}  // namespace

void SspDecoder::ParsejaFitxer(const std::string& fitxer) {
  Fitxer = fitxer;
  TimeOuts = 0;
  timeOutRun_ = false;
  Inicialitza();
  // Any decoding error ends the reading; what was counted stays.
  const SspReading reading = readSspLog(fitxer, command_, response_, [this](const RegistreCR& c, const RegistreCR& r) {
    if (r.Estat() != kAnswered) {
      if (!timeOutRun_) countTimeOut();
      timeOutRun_ = true;
      return true;
    }
    timeOutRun_ = false;
    ProcessaParella(c, r);
    return true;
  });
  BytesBrossa = reading.BytesBrossa;
}

void SspDecoder::countTimeOut() {
  if (!saturateTimeOuts_)
    add16(TimeOuts, 1);
  else if (TimeOuts < INT16_MAX)
    ++TimeOuts;
}

}  // namespace logscope
