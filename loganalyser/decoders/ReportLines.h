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
                           std::initializer_list<const char*> advice = {}) {
  EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(count, width) + std::string(text));
  for (const char* line : advice) EscriuLinia(ctrl, std::string(2, TAB) + line);
}

// Adds `text` to the comma-separated `list` unless it already occurs
// anywhere inside it.
inline void appendIfAbsent(std::string& list, const std::string& text) {
  if (list.find(text) != std::string::npos) return;
  list += list.empty() ? text : "," + text;
}

}  // namespace logscope
