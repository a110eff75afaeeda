/*
 * Picks a log's decoder in two steps: chooseDecoder maps the file name to a kind and a display
 * text through a fixed table, and createDecoder turns that kind into an object. The log's contents
 * are never read here.
 */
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

struct Row {
  // Doesn't own its words: the array behind it lives as long as kTable only because each row is
  // brace-initialised in place.
  std::initializer_list<const char*> words;
  DecoderChoice choice;
};

// Row order decides ties: "po_hopper.log" holds both PO and HOPPER, and gets SmartPayout.
const Row kTable[] = {
    {{"PAYOUT", "PO"}, {DecoderKind::SmartPayout, "Note Validator"}},
    {{"HOPPER", "HP"}, {DecoderKind::SmartHopper, "Coin Recycler"}},
    {{"BULK", "BV"}, {DecoderKind::Pelicano, "Coin Validator"}},
    {{"NF"}, {DecoderKind::NV11, "Note Recycler"}},
    {{"HLSV"}, {DecoderKind::HLSV, "High Level"}},
    {{"SCR"}, {DecoderKind::SCR, "SCR Note Recycler"}},
    {{"CLS"}, {DecoderKind::CLS, "CLS"}},
};

}  // namespace

DecoderChoice chooseDecoder(std::string_view path) {
  const size_t bar = path.find_last_of("\\/");
  // A path ending in a separator leaves an empty label, which matches no row.
  std::string label(bar == std::string_view::npos ? path : path.substr(bar + 1));
  std::transform(label.begin(), label.end(), label.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
  // Words match anywhere in the label, even inside a longer word.
  for (const Row& row : kTable)
    for (const char* word : row.words)
      if (label.find(word) != std::string::npos) return row.choice;
  return {DecoderKind::NoDecoder, "Unknow device type"};
}

std::unique_ptr<IAnalizer> createDecoder(DecoderKind kind, AnalysisHost& host) {
  switch (kind) {
    case DecoderKind::SmartPayout:
      return std::make_unique<SmartPayout>(host);
    case DecoderKind::SmartHopper:
      return std::make_unique<SmartHopper>(host);
    case DecoderKind::Pelicano:
      return std::make_unique<Pelicano>();
    case DecoderKind::NV11:
      return std::make_unique<NV11>();
    case DecoderKind::HLSV:
      return std::make_unique<HLSV>();
    case DecoderKind::SCR:
      return std::make_unique<SCR>();
    case DecoderKind::CLS:
      return std::make_unique<CLS>();
    // NoDecoder ends here, so callers must test for null.
    default:
      return nullptr;
  }
}

}  // namespace logscope
