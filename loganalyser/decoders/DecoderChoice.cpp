#include "loganalyser/decoders/DecoderChoice.h"

#include <algorithm>
#include <initializer_list>

#include "loganalyser/decoders/CLS.h"
#include "loganalyser/decoders/HLSV.h"
#include "loganalyser/decoders/NV11.h"
#include "loganalyser/decoders/Pelicano.h"
#include "loganalyser/decoders/SCR.h"
#include "loganalyser/decoders/SmartHopper.h"
#include "loganalyser/decoders/SmartPayout.h"

namespace logscope {

namespace {

struct Fila {
  std::initializer_list<const char*> paraules;
  Eleccio eleccio;
};

const Fila kTaula[] = {
    {{"PAYOUT", "PO"}, {TipusDecoder::SmartPayout, "Note Validator"}},
    {{"HOPPER", "HP"}, {TipusDecoder::SmartHopper, "Coin Recycler"}},
    {{"BULK", "BV"}, {TipusDecoder::Pelicano, "Coin Validator"}},
    {{"NF"}, {TipusDecoder::NV11, "Note Recycler"}},
    {{"HLSV"}, {TipusDecoder::HLSV, "High Level"}},
    {{"SCR"}, {TipusDecoder::SCR, "SCR Note Recycler"}},
    {{"CLS"}, {TipusDecoder::CLS, "CLS"}},
};

}  // namespace

Eleccio EscullDecoder(std::string_view path) {
  const size_t barra = path.find_last_of("\\/");
  std::string nom(barra == std::string_view::npos ? path : path.substr(barra + 1));
  std::transform(nom.begin(), nom.end(), nom.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
  for (const Fila& fila : kTaula)
    for (const char* paraula : fila.paraules)
      if (nom.find(paraula) != std::string::npos) return fila.eleccio;
  return {TipusDecoder::Cap, "Unknow device type"};
}

std::unique_ptr<IAnalizer> CreaDecoder(TipusDecoder tipus, EntornAnalisi& entorn) {
  switch (tipus) {
    case TipusDecoder::SmartPayout:
      return std::make_unique<SmartPayout>(entorn);
    case TipusDecoder::SmartHopper:
      return std::make_unique<SmartHopper>(entorn);
    case TipusDecoder::Pelicano:
      return std::make_unique<Pelicano>();
    case TipusDecoder::NV11:
      return std::make_unique<NV11>();
    case TipusDecoder::HLSV:
      return std::make_unique<HLSV>();
    case TipusDecoder::SCR:
      return std::make_unique<SCR>();
    case TipusDecoder::CLS:
      return std::make_unique<CLS>();
    default:
      return nullptr;
  }
}

}  // namespace logscope
