#pragma once
// SalesDump's archive: the sales export database zipped into the outbox
// under the name its command line gives.
#include <string>

namespace maintenance {

inline constexpr const char* kSalesDatabase = "DatosEXP.mdb";
inline constexpr const char* kOutbox = "Bandeja_Salida";

// A name that stays a file of the outbox: not empty, no separators, no
// drive, not "." or "..".
bool isPlainFileName(const std::string& name);

}  // namespace maintenance
