#pragma once
// A font line of a ticket (LineaFuente), for the system printer only:
// "##", font name, "<", two-character size, "|", two-character indent, "*",
// text. "##Arial<14|03*TOTAL 12,50" prints "TOTAL 12,50" in Arial 14 after
// three blanks.
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace printtools {

using platform::errors::RunTimeError;

struct LineaFuente {
  std::string fontName;  // Windows-1252, as the line holds them
  int size = 0;          // 0 or less keeps the current size
  int indent = 0;
  std::string text;
};

bool isLineaFuente(std::string_view line);

// A line without "<" is error 5; a size or an indent that is not a number
// (also when "|" is missing) is error 13. Without "*" the whole line is the
// text.
bool parseLineaFuente(std::string_view line, LineaFuente& out, RunTimeError& error);

}  // namespace printtools
