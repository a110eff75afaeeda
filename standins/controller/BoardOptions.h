#pragma once
// The stand-in as the controller board that the controller manager sets
// up, for the TWarden program played by hand. Options come before the
// service argument:
//
//   TWarden [--board <folder>] [--firmware <version>] [--kind <n>] [--no-version]
//           [--refuse-handshake] [--refuse-network] <HostPort>,<OfficePort>,<SecuritySeed>
//
//   --board <folder>      the board's packed logs: the LOG*.log files of the
//                         folder, listed by 84 and served by 116 and 117
//   --firmware <version>  the firmware version the reply to 82 reports
//                         (from 1.68 a board that takes module positions)
//   --kind <n>            the device kind that its firmware check (55) reports
//   --no-version          the reply to 82 ends with the identity, as older boards' does
//   --refuse-handshake    every handshake ends in "$59|ErrStr#"
//   --refuse-network      every 83 is refused
//
// In tests the same board is set through MachineConfig and ControllerServer
// directly; scripts give the faults of a single command.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standins::controller {

struct MachineConfig;
class ControllerServer;

struct BoardOptions {
  std::optional<std::filesystem::path> logFolder;
  std::optional<std::string> firmwareVersion;
  std::optional<int> deviceKind;
  bool reportsVersion = true;
  bool refuseHandshake = false;
  bool refuseNetwork = false;
};

// Nothing, with `error` set, for an unknown option or a missing value.
std::optional<BoardOptions> parseBoardOptions(const std::vector<std::string>& options, std::string* error);

// Puts the board into the machine's configuration; false, with `error` set,
// when the log folder cannot be read.
bool applyBoardOptions(const BoardOptions& options, MachineConfig& config, std::string* error);

// The faults that the server plays on every link.
void applyBoardFaults(const BoardOptions& options, ControllerServer& server);

// The packed logs of a folder by name: the files named LOG*.log, whatever
// the case; nothing when the folder cannot be read.
std::optional<std::vector<std::pair<std::string, std::string>>> packedLogsIn(const std::filesystem::path& folder);

}  // namespace standins::controller
