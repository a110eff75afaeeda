/*
 * Gathers the bytes before the first CR and converts them in one go, so `line` changes only on
 * success.
 */
#include "printchannel/FirstLine.h"

#include <cerrno>
#include <fstream>

#include "platform/codepage/Cp1252.h"

namespace printchannel {

namespace errors = platform::errors;

bool readFirstLine(const std::filesystem::path& file, std::string& line, platform::errors::RunTimeError& error) {
  // Binary, since text mode on Windows drops the CR that ends the loop below.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = platform::errors::openError(errno);
    return false;
  }
  if (in.peek() == std::ifstream::traits_type::eof()) {
    error = platform::errors::runTimeError(errors::kInputPastEnd);
    return false;
  }
  std::string bytes;
  for (char c; in.get(c) && c != '\r';) bytes += c;
  line = platform::cp1252::toUtf8(bytes);
  return true;
}

}  // namespace printchannel
