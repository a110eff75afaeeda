#pragma once
// The point-of-sale program's two databases as the kitchen programs read
// them, created empty in a folder: PXDatos.MDB (Comancenpre, Centros de
// preparación, Datos configuración with its row for Empresa 1, Camareros,
// Salones) and PXTransi.MDB (TransiComancenpre, Transit_Notifica_TableSwap).
// Used by the tests' fixture and by the CrearPuntoDeVenta tool.
#include <filesystem>

#include "platform/errors/RunTimeError.h"

namespace kitchenprint::testing {

bool crearBasesDeDatos(const std::filesystem::path& carpeta, platform::errors::RunTimeError& error);

}  // namespace kitchenprint::testing
