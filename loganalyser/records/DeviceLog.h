#pragma once
// Reading a device log whose decoder walks the binary form itself: the
// file is read whole and handed to the reader of its form.
#include <functional>
#include <string>
#include <string_view>

#include "loganalyser/records/LogFile.h"

namespace logscope {

// `binary` gets a binary record stream (`EsBinari`), `text` any other
// file. A decoding error thrown by either (DecodeError) ends the reading
// quietly; what was decoded stays. False, with nothing handed on, when the
// file cannot be read.
bool readDeviceLog(const std::string& fitxer, const std::function<void(const FileBytes&)>& binary,
                   const std::function<void(std::string_view)>& text);

}  // namespace logscope
