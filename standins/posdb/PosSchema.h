#pragma once
// The point-of-sale program's two databases as the kitchen programs read
// them, created empty in a folder: PXDatos.MDB (Comancenpre, Centros de
// preparación, Datos configuración with its row for Empresa 1, Camareros,
// Salones, and the room designer's Salones_Def and Mesas) and PXTransi.MDB (TransiComancenpre,
// Transit_Notifica_TableSwap). Used by the tests' fixtures and by the CreatePosDatabases tool; a folder that already
// has one of them is refused.
#include <filesystem>

#include "platform/errors/RunTimeError.h"

namespace standins::posdb {

bool createPosDatabases(const std::filesystem::path& folder, platform::errors::RunTimeError& error);

}  // namespace standins::posdb
