#include "maintenance/core/EventLog.h"

#include "maintenance/core/WriteRefusal.h"
#include "platform/jet/DataControl.h"
#include "platform/jet/JetErrors.h"
#include "platform/winpath/WinPath.h"

namespace maintenance {

bool appendEvent(const std::filesystem::path& programFolder, const std::string& event, const std::string& date,
                 const std::string& time, platform::jet::RunTimeError& error) {
  const std::filesystem::path log = platform::winpath::inFolder(programFolder, kEventLogFile);
  platform::jet::DataControl data;
  data.setDatabaseName(log);
  data.setRecordSource("SUCESOS");
  const auto appended = [&] {
    if (!data.refresh(error)) return false;
    auto& rows = data.recordset();
    return rows.addNew(error) && rows.setField("SUCESO", event, error) && rows.setField("FECHA", date, error) &&
           rows.setField("HORA", time, error) && rows.update(error);
  };
  if (appended()) return true;
  // The engine's own words for a file it may not write are no reason a
  // person can act on: the file or folder that refused it is.
  if (error.number == platform::jet::jeterrors::kGeneral)
    if (const std::string why = writeRefusal(log); !why.empty())
      error.description = "No se puede escribir en '" + log.string() + "', porque " + why;
  return false;
}

}  // namespace maintenance
