#pragma once
// The SUCESOS log shared by BACKUP and RESTORE: table SUCESOS of SUCESOS.MDB
// in the program folder, one row per successful copy or restore. The
// database and its table are made outside these programs.
#include <filesystem>
#include <string>

#include "platform/jet/Value.h"

namespace maintenance {

inline constexpr const char* kEventLogFile = "SUCESOS.MDB";
inline constexpr const char* kBackupEvent = "COPIA DE SEGURIDAD DE ARCHIVOS";
inline constexpr const char* kRestoreEvent = "RESTAURACION DE ARCHIVOS";

// Appends SUCESO, FECHA (date alone, "2026-12-15") and HORA (time alone,
// "06:30:00"); the other columns keep their defaults. False with the
// engine's error; one that came of the log or its folder refusing this
// user says which (WriteRefusal.h).
bool appendEvent(const std::filesystem::path& programFolder, const std::string& event, const std::string& date,
                 const std::string& time, platform::jet::RunTimeError& error);

}  // namespace maintenance
