/*
 * Takes a file's bytes up to its first CR, or to its end without one, as UTF-8.
 */
#include "printchannel/PrimeraLinea.h"

#include <cerrno>
#include <fstream>

#include "platform/codepage/Cp1252.h"

namespace kitchenprint {

namespace errors = platform::errors;

bool leerPrimeraLinea(const std::filesystem::path& archivo, std::string& linea, platform::errors::RunTimeError& error) {
  std::ifstream in(archivo, std::ios::binary);
  if (!in) {
    error = platform::errors::openError(errno);
    return false;
  }
  // A file that begins with a CR passes this test and gives an empty line.
  if (in.peek() == std::ifstream::traits_type::eof()) {
    error = platform::errors::runTimeError(errors::kInputPastEnd);
    return false;
  }
  std::string bytes;
  for (char c; in.get(c) && c != '\r';) bytes += c;
  linea = platform::cp1252::toUtf8(bytes);
  return true;
}

}  // namespace kitchenprint
