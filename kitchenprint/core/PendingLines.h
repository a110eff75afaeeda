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
// The move is one transaction over both files, committed as one step: a
// stop at any moment leaves each line either still pending or in the work
// table, never in both and never in neither. Lines moved before a failure
// stay moved, and the line being moved keeps nothing in the work table.
// With a database in WAL mode, a stop inside that commit may leave the
// lines in both tables, to be printed twice, never in neither
// (Database::attach).
#include "kitchenprint/core/Host.h"
#include "platform/jet/Database.h"

namespace kitchenprint {

// `both` is the program folder's PXTransi.MDB with its PXDatos.MDB attached
// (Database::attach), which also gives the centres; `comancenpre`, in its
// sort order, and the work table `work` are open on it.
bool TrasladarComandas(platform::jet::Recordset& comancenpre, platform::jet::Recordset& work,
                       platform::jet::Database& both, Host& host, platform::errors::RunTimeError& error);

}  // namespace kitchenprint
