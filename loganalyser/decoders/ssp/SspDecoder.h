#pragma once
// What the SSP decoders share: the reading of the log pair by pair and the
// count of time-outs. A run of unanswered commands counts as one time-out:
// the unit went away once, however many commands went unanswered meanwhile.
#include <cstdint>
#include <string>

#include "loganalyser/analyser/IAnalizer.h"
#include "loganalyser/records/RegistreCR.h"

namespace logscope {

class SspDecoder : public IAnalizer {
 public:
  void ParsejaFitxer(const std::string& fitxer) final;

 protected:
  // `saturateTimeOuts`: the time-out count stops at its top and the reading goes
  // on; otherwise an overflowing count ends the reading like any other.
  explicit SspDecoder(bool saturateTimeOuts) : saturateTimeOuts_(saturateTimeOuts) {}

  // Puts the decoder's own counts back to their start before a reading.
  virtual void Inicialitza() = 0;
  // Takes every pair whose command was answered.
  virtual void ProcessaParella(const RegistreCR& c, const RegistreCR& r) = 0;

  std::string Fitxer;
  int16_t TimeOuts = 0;
  int32_t BytesBrossa = 0;

 private:
  void countTimeOut();

  const bool saturateTimeOuts_;
  bool timeOutRun_ = false;
  RegistreCR command_, response_;
};

}  // namespace logscope
