#include "loganalyser/records/DeviceLog.h"

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

bool LlegeixLog(const std::string& fitxer, const std::function<void(const Octets&)>& binari,
                const std::function<void(std::string_view)>& text) {
  Octets bytes;
  std::string error;
  if (!LlegeixFitxer(fitxer, bytes, error)) return false;
  try {
    if (EsBinari(bytes))
      binari(bytes);
    else
      text(ComText(bytes));
  } catch (const ErrorLectura&) {
    // The reading ends here; the counts gathered so far are reported.
  }
  return true;
}

}  // namespace logscope
