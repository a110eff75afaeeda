#include "maintenance/core/EventLog.h"

#include "platform/jet/DataControl.h"
#include "platform/winpath/WinPath.h"

namespace maintenance {

bool appendEvent(const std::filesystem::path& programFolder, const std::string& event, const std::string& date,
                 const std::string& time, platform::jet::RunTimeError& error) {
  platform::jet::DataControl data;
  data.setDatabaseName(platform::winpath::inFolder(programFolder, kEventLogFile));
  data.setRecordSource("SUCESOS");
  if (!data.refresh(error)) return false;
  auto& rows = data.recordset();
  return rows.addNew(error) && rows.setField("SUCESO", event, error) && rows.setField("FECHA", date, error) &&
         rows.setField("HORA", time, error) && rows.update(error);
}

}  // namespace maintenance
