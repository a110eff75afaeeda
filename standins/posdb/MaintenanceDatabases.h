#pragma once
// The point-of-sale databases the maintenance tools read and write, created
// in a folder as the point-of-sale program leaves them: the SUCESOS log of
// BACKUP and RESTORE, the copy ring of NightSave (SEGURIDAD with its one
// row), and the sales export DatosEXP.mdb that SalesDump packs.
#include <filesystem>
#include <string>

#include "platform/jet/Value.h"

namespace standins::posdb {

// SUCESOS.MDB: table SUCESOS (SUCESO, FECHA, HORA, and USUARIO, which the
// tools leave at its default).
bool createEventLog(const std::filesystem::path& folder, platform::jet::RunTimeError& error);

// SEGURIDAD.MDB: table SEGURIDAD with the row NUMEROCOPIAS, COPIAACTUAL, ULTIMACOPIA.
bool createCopyRing(const std::filesystem::path& folder, int slots, int current, const std::string& lastDate,
                    platform::jet::RunTimeError& error);

// A database `file` with a table Ventas of `rows` sales (DatosEXP.mdb, or a
// stand-in for a PX database in a backup set).
bool createSalesDatabase(const std::filesystem::path& file, int rows, platform::jet::RunTimeError& error);

}  // namespace standins::posdb
