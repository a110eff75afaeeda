#pragma once
// Which decoder reads a log, from words in its file name.
#include <memory>
#include <string>
#include <string_view>

#include "loganalyser/analyser/AnalysisHost.h"
#include "loganalyser/analyser/IAnalizer.h"

namespace logscope {

enum class DecoderKind { SmartPayout, SmartHopper, Pelicano, NV11, HLSV, SCR, CLS, NoDecoder };

struct DecoderChoice {
  DecoderKind kind;
  const char* lbTipo;  // the device kind the window shows
};

// The file name is what follows the last "\" or "/" of the path; it is
// compared in upper case with the words of each row, first match wins.
DecoderChoice chooseDecoder(std::string_view path);

// A new decoder of that kind, or none for DecoderKind::NoDecoder and for kinds
// this build has no decoder for.
std::unique_ptr<IAnalizer> createDecoder(DecoderKind kind, AnalysisHost& host);

}  // namespace logscope
