#pragma once
// The table-change notice: the first row of Transit_Notifica_TableSwap
// (PXTransi.MDB) printed as four lines on the printer of every centre that
// asks for table-change notices (PXDatos.MDB). Both databases are only read.
#include "kitchenprint/core/Host.h"

namespace kitchenprint {

inline constexpr const char* kTableSwapName = "TableSwap";

// Returns 0, or 1 after the error message.
int runTableSwap(Host& host);

}  // namespace kitchenprint
