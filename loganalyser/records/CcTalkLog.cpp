#include "loganalyser/records/CcTalkLog.h"

#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

namespace {

bool startsWithDigit(const std::string& field) { return !field.empty() && field[0] >= '0' && field[0] <= '9'; }

}  // namespace

bool readCcTalkText(std::string_view text, RegistreCR& comanda, RegistreCR& resposta, const CcTalkPair& parella,
                    std::string& error) {
  FieldReader camps(text);
  std::string etiqueta, fc, fr;
  while (!camps.atEnd()) {
    if (!camps.read(etiqueta) || !camps.read(fc) || !camps.read(fr)) {
      error = "end of the file inside a group";
      return false;
    }
    while (startsWithDigit(etiqueta) || !startsWithDigit(fc) || !startsWithDigit(fr)) {
      etiqueta.swap(fc);
      fc.swap(fr);
      if (!camps.read(fr)) {
        error = "end of the file inside a group";
        return false;
      }
    }
    if (!ConverteixComandaCLS(fc, comanda, error) || !ConverteixRespostaCLS(fr, resposta, error)) return false;
    parella(comanda, resposta);
  }
  return true;
}

std::function<void(std::string_view)> ccTalkTextReader(RegistreCR& comanda, RegistreCR& resposta, CcTalkPair parella) {
  return [&comanda, &resposta, parella = std::move(parella)](std::string_view text) {
    std::string error;
    readCcTalkText(text, comanda, resposta, parella, error);
  };
}

}  // namespace logscope
