#include "loganalyser/records/CcTalkLog.h"

#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

namespace {

bool comencaAmbDigit(const std::string& field) { return !field.empty() && field[0] >= '0' && field[0] <= '9'; }

}  // namespace

bool LlegeixTextCcTalk(std::string_view text, RegistreCR& comanda, RegistreCR& resposta, const ParellaCcTalk& parella,
                       std::string& error) {
  LectorCamps camps(text);
  std::string etiqueta, fc, fr;
  while (!camps.EOF_()) {
    if (!camps.Llegeix(etiqueta) || !camps.Llegeix(fc) || !camps.Llegeix(fr)) {
      error = "end of the file inside a group";
      return false;
    }
    while (comencaAmbDigit(etiqueta) || !comencaAmbDigit(fc) || !comencaAmbDigit(fr)) {
      etiqueta.swap(fc);
      fc.swap(fr);
      if (!camps.Llegeix(fr)) {
        error = "end of the file inside a group";
        return false;
      }
    }
    if (!ConverteixComandaCLS(fc, comanda, error) || !ConverteixRespostaCLS(fr, resposta, error)) return false;
    parella(comanda, resposta);
  }
  return true;
}

std::function<void(std::string_view)> LectorTextCcTalk(RegistreCR& comanda, RegistreCR& resposta,
                                                       ParellaCcTalk parella) {
  return [&comanda, &resposta, parella = std::move(parella)](std::string_view text) {
    std::string error;
    LlegeixTextCcTalk(text, comanda, resposta, parella, error);
  };
}

}  // namespace logscope
