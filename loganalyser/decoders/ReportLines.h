#pragma once
// Lines that several reports share: a count line with its advice, and the
// comma-separated lists of identity texts.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "loganalyser/analyser/ReportList.h"
#include "loganalyser/decoders/ReportFields.h"

namespace logscope {

// Tab, the count right-aligned in `width`, the text; then each advice line
// behind two tabs.
inline void writeCountLine(ReportList& ctrl, int64_t count, int width, std::string_view text,
                           std::initializer_list<const char*> consells = {}) {
  EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(count, width) + std::string(text));
  for (const char* consell : consells) EscriuLinia(ctrl, std::string(2, TAB) + consell);
}

// Adds `text` to the comma-separated `llista` unless it already occurs
// anywhere inside it.
inline void appendIfAbsent(std::string& llista, const std::string& text) {
  if (llista.find(text) != std::string::npos) return;
  llista += llista.empty() ? text : "," + text;
}

}  // namespace logscope
