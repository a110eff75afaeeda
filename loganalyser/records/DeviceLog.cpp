#include "loganalyser/records/DeviceLog.h"

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

bool readDeviceLog(const std::string& fitxer, const std::function<void(const FileBytes&)>& binary,
                   const std::function<void(std::string_view)>& text) {
  FileBytes bytes;
  std::string error;
  if (!readFile(fitxer, bytes, error)) return false;
  try {
    if (EsBinari(bytes))
      binary(bytes);
    else
      text(asText(bytes));
  } catch (const DecodeError&) {
    // The reading ends here; the counts gathered so far are reported.
  }
  return true;
}

}  // namespace logscope
