/*
 * Judges a name by its text alone, so "a..b" is refused too.
 */
#include "maintenance/core/SalesExport.h"

namespace maintenance {

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos &&
         name != ".";
}

}  // namespace maintenance
