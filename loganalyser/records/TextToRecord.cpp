#include "loganalyser/records/TextToRecord.h"

#include <cmath>

#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

enum class Familia { SSP, SCR, CcTalk };

struct Forma {
  Familia familia;
  bool resposta;
};

const char* marcaEstat(Familia f) {
  switch (f) {
    case Familia::SSP:
      return "Status=";
    case Familia::CcTalk:
      return "#";
    case Familia::SCR:
      return "=";
  }
  return "";
}

bool llegeixByte(double value, uint8_t& out) {
  const double rounded = ArrodoneixParell(value);
  if (!(rounded >= 0 && rounded <= 255)) return false;
  out = static_cast<uint8_t>(rounded);
  return true;
}

bool converteix(std::string_view text, RegistreCR& r, Forma forma, std::string& error) {
  const bool llista = forma.familia == Familia::CcTalk && text.find('[') != std::string_view::npos;
  const std::string_view marca = llista ? "[" : "0x";

  const size_t primera = text.find(marca);
  const std::string_view temps = text.substr(0, primera);

  uint8_t estat = 0;
  if (forma.resposta) {
    const std::string_view m = marcaEstat(forma.familia);
    const size_t pos = text.find(m);
    if (pos == std::string_view::npos) {
      error = "response without its outcome";
      return false;
    }
    if (!llegeixByte(Val(text.substr(pos + m.size())), estat)) {
      error = "outcome out of range";
      return false;
    }
  }

  const int maxim = forma.familia == Familia::CcTalk ? 256 : 255;
  int n = 0;
  size_t pos = primera;
  while (pos != std::string_view::npos) {
    const size_t inici = pos + marca.size();
    const size_t seguent = text.find(marca, inici);
    const std::string_view pesa =
        text.substr(inici, seguent == std::string_view::npos ? std::string_view::npos : seguent - inici);
    if (n == maxim) {
      error = "too many message bytes";
      return false;
    }
    uint8_t byte = 0;
    const double value = llista ? Val(pesa) : static_cast<double>(ValHex(pesa));
    if (!llegeixByte(value, byte)) {
      error = "message byte out of range";
      return false;
    }
    r.bytes[static_cast<size_t>(RegistreCR::kCapcalera + n)] = byte;
    ++n;
    pos = seguent;
  }

  int longitud = n;
  if (forma.familia == Familia::CcTalk) {
    if (n == 0 && !forma.resposta) {
      error = "command without bytes";
      return false;
    }
    longitud = n == 0 ? 0 : n - 1;
  }
  if (n == 0 && forma.resposta && forma.familia != Familia::SSP) r.bytes[RegistreCR::kCapcalera] = 0;

  if (!LlegeixTemps(r, 2, temps, error)) return false;
  r.bytes[0] = forma.resposta ? 'R' : 'C';
  r.bytes[1] = estat;
  r.bytes[10] = static_cast<uint8_t>(longitud);
  return true;
}

}  // namespace

bool ConverteixComandaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return converteix(line, r, {Familia::SSP, false}, error);
}
bool ConverteixRespostaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return converteix(line, r, {Familia::SSP, true}, error);
}
bool ConverteixComandaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return converteix(line, r, {Familia::SCR, false}, error);
}
bool ConverteixRespostaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return converteix(line, r, {Familia::SCR, true}, error);
}
bool ConverteixComandaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return converteix(field, r, {Familia::CcTalk, false}, error);
}
bool ConverteixRespostaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return converteix(field, r, {Familia::CcTalk, true}, error);
}

}  // namespace logscope
