#pragma once
// TrasladarComandas: moves every pending line of Comancenpre into the work
// table TransiComancenpre, adding a copy for each further centre that the
// line's centre names in RepetirEnCentro, RepetirEnCentro2 and
// RepetirEnCentro3 (one level deep, nothing de-duplicated), and deletes the
// line from Comancenpre once it and its copies are stored. A line whose
// centre has no row is moved without copies.
//
// A line that could never print (a Null where the print step allows none, a
// course above 6, a sequence value outside 0 to 255, a repetition code that
// does not fit) is reported through the host and stays in Comancenpre with
// nothing stored for it; the other lines move. A line that another program
// removed from Comancenpre meanwhile is not moved.
//
// The move is one transaction on each database, the work table's committed
// first: lines moved before a failure stay moved, and the line being moved
// keeps nothing in the work table.
#include "kitchenprint/core/Host.h"
#include "platform/jet/Database.h"

namespace kitchenprint {

// `comancenpre` is open in its sort order on `datos` (the program folder's
// PXDatos.MDB, which also gives the centres); `work` is open on the work
// table of `transi`.
bool TrasladarComandas(platform::jet::Recordset& comancenpre, platform::jet::Database& datos,
                       platform::jet::Recordset& work, platform::jet::Database& transi, Host& host,
                       platform::errors::RunTimeError& error);

}  // namespace kitchenprint
