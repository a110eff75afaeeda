#pragma once
// The frames of the board commands and the reading of the board's replies:
// clock, network parameters, reset, firmware and the log list. Frames come
// back as their bytes on the wire (Windows-1252), nothing when a text would
// break the frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/Clock.h"

namespace ctrlmanager {

// Field `i` of a frame, empty when the frame is shorter.
std::string field(const std::vector<std::string>& fields, std::size_t i);

// "$81|yyyy|mm|dd|hh|nn|ss#", every part zero-padded.
std::string clockFrame(const platform::clock::LocalDateTime& clock);
// "dd/mm/yyyy hh:nn:ss" with the given separators.
std::string clockLabel(const platform::clock::LocalDateTime& clock, std::string_view dateSeparator,
                       std::string_view timeSeparator);

// The Params panel, in the order of the reply to 82 and of the frame 83.
struct NetworkParams {
  std::string HostName, Dhcp, Ip, Gateway, Mask, Dns1, Dns2, MasterPort, OfficePort, Seed, Mac;
};

struct NetworkReply {
  NetworkParams params;                        // fields 2 to 12; missing ones empty
  std::optional<std::string> firmwareVersion;  // field 13
};
NetworkReply readNetworkReply(const std::vector<std::string>& fields);

// The identity a board sends before one has been assigned.
inline constexpr const char* kUnassignedIdentity = "99999999";

// What is wrong with the parameters before they are sent: the label of the
// first bad box and why; nothing when all is well.
std::optional<std::string> checkNetworkParams(const NetworkParams& params);

// The identifier of frame 83: the board's own, or `fresh` when the board has
// none. Nothing when the MAC box holds a number beyond 32 bits.
std::optional<std::int32_t> networkIdentifier(std::string_view mac, std::int32_t fresh);

// "$83|<ten boxes>|<identifier>#"; nothing when a box holds "|" or "#".
std::optional<std::string> setNetworkFrame(const NetworkParams& params, std::int32_t identifier);

// Firmware versions "major.minor" from 1.68 on, or with a major above "1",
// mark a board that takes module positions. `firmwareMinor` keeps its value
// when the version has no minor part.
bool judgeNewBoard(std::string_view version, double& firmwareMinor);

// Reset mask bits.
inline constexpr int kResetLogFiles = 1;
inline constexpr int kResetConfiguration = 2;
inline constexpr int kResetNetwork = 4;
// "$85|<mask>#"; nothing for an empty mask.
std::optional<std::string> resetFrame(int mask);

// Device kinds that a new board installs at a module position.
bool takesModulePosition(int deviceKind);
enum ModulePosition : int { Right = 1, MidRight = 2, MidLeft = 3, Left = 4, AllModules = 255 };

// Why a chosen firmware path cannot be sent: a "|" or "#" would break the
// frame, and a letter without a Windows-1252 byte would reach the board as
// "?", so that it would fetch a file that is not there. Nothing when it can.
std::optional<std::string> firmwarePathRefusal(std::string_view path);

std::optional<std::string> startUpFrame();
std::optional<std::string> checkFirmwareFrame(std::string_view path);
std::optional<std::string> updateFirmwareFrame(std::string_view path, int deviceKind,
                                               std::optional<int> position = std::nullopt);

// The board's log files of a reply to 84, as listed.
std::vector<std::string> logFileNames(const std::vector<std::string>& fields);

}  // namespace ctrlmanager
