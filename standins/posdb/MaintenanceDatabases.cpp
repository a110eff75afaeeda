/*
 * Builds each maintenance database as a new file opened through createDatabase, which refuses a
 * path already in use. The steps are chained, so the first failure ends the call with false and
 * later statements are not run.
 */
#include "standins/posdb/MaintenanceDatabases.h"

#include "standins/posdb/NewDatabase.h"

namespace standins::posdb {

bool createEventLog(const std::filesystem::path& folder, platform::jet::RunTimeError& error) {
  auto db = createDatabase(folder / "SUCESOS.MDB", error);
  return db && db->execute(
                   "CREATE TABLE SUCESOS ([Id] INTEGER PRIMARY KEY AUTOINCREMENT, [SUCESO] TEXT, "
                   "[FECHA] TEXT, [HORA] TEXT, [USUARIO] TEXT DEFAULT 'TPV')",
                   {}, error);
}

bool createCopyRing(const std::filesystem::path& folder, int slots, int current, const std::string& lastDate,
                    platform::jet::RunTimeError& error) {
  auto db = createDatabase(folder / "SEGURIDAD.MDB", error);
  // The row is bound by position, so slots, current and lastDate must stay in the order of the
  // columns above.
  return db &&
         db->execute("CREATE TABLE SEGURIDAD ([NUMEROCOPIAS] INTEGER, [COPIAACTUAL] INTEGER, [ULTIMACOPIA] TEXT)", {},
                     error) &&
         db->execute("INSERT INTO SEGURIDAD VALUES (?, ?, ?)", {slots, current, lastDate}, error);
}

bool createSalesDatabase(const std::filesystem::path& file, int rows, platform::jet::RunTimeError& error) {
  auto db = createDatabase(file, error);
  if (!db || !db->execute("CREATE TABLE Ventas ([Ticket] INTEGER, [Plato] TEXT, [Importe] INTEGER)", {}, error))
    return false;
  // Tickets count from 1: row 3 is ticket 3, "Plato 3", 375. With rows at 0 or below the table
  // stays empty.
  for (int i = 1; i <= rows; ++i)
    if (!db->execute("INSERT INTO Ventas VALUES (?, ?, ?)", {i, "Plato " + std::to_string(i), i * 125}, error))
      return false;
  return true;
}

}  // namespace standins::posdb
