#include "loganalyser/records/TextToRecord.h"

#include <cmath>

#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

enum class Family { SSP, SCR, CcTalk };

struct Form {
  Family family;
  bool resposta;
};

const char* readOutcome(Family f) {
  switch (f) {
    case Family::SSP:
      return "Status=";
    case Family::CcTalk:
      return "#";
    case Family::SCR:
      return "=";
  }
  return "";
}

bool readByte(double value, uint8_t& out) {
  const double rounded = roundHalfEven(value);
  if (!(rounded >= 0 && rounded <= 255)) return false;
  out = static_cast<uint8_t>(rounded);
  return true;
}

bool convert(std::string_view text, RegistreCR& r, Form forma, std::string& error) {
  const bool llista = forma.family == Family::CcTalk && text.find('[') != std::string_view::npos;
  const std::string_view marca = llista ? "[" : "0x";

  const size_t primera = text.find(marca);
  const std::string_view temps = text.substr(0, primera);

  uint8_t estat = 0;
  if (forma.resposta) {
    const std::string_view m = readOutcome(forma.family);
    const size_t pos = text.find(m);
    if (pos == std::string_view::npos) {
      error = "response without its outcome";
      return false;
    }
    if (!readByte(Val(text.substr(pos + m.size())), estat)) {
      error = "outcome out of range";
      return false;
    }
  }

  const int maximum = forma.family == Family::CcTalk ? 256 : 255;
  int n = 0;
  size_t pos = primera;
  while (pos != std::string_view::npos) {
    const size_t inici = pos + marca.size();
    const size_t seguent = text.find(marca, inici);
    const std::string_view pesa =
        text.substr(inici, seguent == std::string_view::npos ? std::string_view::npos : seguent - inici);
    if (n == maximum) {
      error = "too many message bytes";
      return false;
    }
    uint8_t byte = 0;
    const double value = llista ? Val(pesa) : static_cast<double>(ValHex(pesa));
    if (!readByte(value, byte)) {
      error = "message byte out of range";
      return false;
    }
    r.bytes[static_cast<size_t>(RegistreCR::kHeader + n)] = byte;
    ++n;
    pos = seguent;
  }

  int longitud = n;
  if (forma.family == Family::CcTalk) {
    if (n == 0 && !forma.resposta) {
      error = "command without bytes";
      return false;
    }
    longitud = n == 0 ? 0 : n - 1;
  }
  if (n == 0 && forma.resposta && forma.family != Family::SSP) r.bytes[RegistreCR::kHeader] = 0;

  if (!LlegeixTemps(r, 2, temps, error)) return false;
  r.bytes[0] = forma.resposta ? 'R' : 'C';
  r.bytes[1] = estat;
  r.bytes[10] = static_cast<uint8_t>(longitud);
  return true;
}

}  // namespace

bool ConverteixComandaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SSP, false}, error);
}
bool ConverteixRespostaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SSP, true}, error);
}
bool ConverteixComandaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SCR, false}, error);
}
bool ConverteixRespostaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SCR, true}, error);
}
bool ConverteixComandaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return convert(field, r, {Family::CcTalk, false}, error);
}
bool ConverteixRespostaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return convert(field, r, {Family::CcTalk, true}, error);
}

}  // namespace logscope
