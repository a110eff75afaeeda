#pragma once
// The room's tables in Mesas of PXDatos.MDB: one row per table, numbered 1..n
// in placing order. Loading takes the rows in the order the table returns
// them (the order they were added), so table i gets the place saved for
// table i; saving replaces all of the room's rows at once.
#include <filesystem>

#include "roomplan/core/TableModel.h"

namespace roomplan {

class TableStore {
 public:
  explicit TableStore(std::filesystem::path database) : database_(std::move(database)) {}

  // Fills the model with the room's first 60 rows; `rows` is how many the
  // room has, which may be more.
  bool load(int room, TableModel& model, long& rows, RunTimeError& error) const;
  // The room's rows become tables 1..NumMesas of the model, or, when any
  // step fails, stay as they were.
  bool save(int room, const TableModel& model, RunTimeError& error) const;

 private:
  std::filesystem::path database_;
};

inline constexpr const char* kTooManyRowsMessage =
    "El salón tiene más de 60 mesas guardadas: se muestran las 60 primeras y no se puede guardar la distribución";
inline constexpr const char* kLoadFailedMessage =
    "No se han podido leer las mesas del salón; no se puede guardar la distribución";
inline constexpr const char* kSaveFailedMessage =
    "No se ha podido guardar la distribución; las mesas guardadas no han cambiado";
inline constexpr const char* kSavedStatus = "Distribución guardada";

}  // namespace roomplan
