/*
 * Recognises a font line and cuts it at its markers. The parts are gathered in a local value that
 * is moved out only at the end, so a line that fails leaves `out` as it was.
 */
#include "printtools/core/LineaFuente.h"

#include "printtools/core/ValueRules.h"

namespace printtools {

namespace errors = platform::errors;
using platform::errors::runTimeError;

bool isLineaFuente(std::string_view line) { return line.substr(0, 2) == "##"; }

bool parseLineaFuente(std::string_view line, LineaFuente& out, RunTimeError& error) {
  const size_t less = line.find('<');
  if (less == std::string_view::npos) {
    error = runTimeError(errors::kInvalidCall);
    return false;
  }
  const size_t bar = line.find('|');
  const size_t star = line.find('*');
  LineaFuente v;
  // In "##Arial<14|03*TOTAL" the "<" is at index 7, so 5 characters are taken: "Arial". Without
  // the min, a "<" at index 0 or 1 would wrap the unsigned difference.
  v.fontName = std::string(line.substr(2, less - std::min(less, size_t(2))));
  if (!wholeNumber(line.substr(less + 1, 2), v.size, error)) return false;
  if (!wholeNumber(bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1, 2), v.indent, error))
    return false;
  v.text = std::string(star == std::string_view::npos ? line : line.substr(star + 1));
  out = std::move(v);
  return true;
}

}  // namespace printtools
