#pragma once
// Moves every pending line of Comancenpre into the work table
// TransiComancenpre, adding a copy for each further centre that the line's
// centre names in RepetirEnCentro, RepetirEnCentro2 and RepetirEnCentro3
// (one level deep, nothing de-duplicated), and deletes the line from
// Comancenpre once it and its copies are stored. A line whose centre has no
// row is moved without copies.
#include "platform/jet/Database.h"

namespace kitchenprint {

// `comancenpre` is open in its sort order, `trabajo` on the work table, and
// `datos` is the program folder's PXDatos.MDB (for the centres).
bool trasladarComandas(platform::jet::Recordset& comancenpre, platform::jet::Recordset& trabajo,
                       platform::jet::Database& datos, platform::errors::RunTimeError& error);

}  // namespace kitchenprint
