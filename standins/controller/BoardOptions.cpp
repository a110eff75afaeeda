#include "standins/controller/BoardOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "standins/controller/ControllerServer.h"
#include "standins/controller/MachineConfig.h"
#include "wire/Codes.h"

namespace standins::controller {

namespace {

std::string lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "LOG12.log" passes and "log1.txt" does not; the shortest name accepted is "log.log", seven
// characters.
bool isPackedLogName(const std::string& name) {
  const std::string folded = lower(name);
  return folded.size() >= 7 && folded.rfind("log", 0) == 0 && folded.ends_with(".log");
}

}  // namespace

std::optional<BoardOptions> parseBoardOptions(const std::vector<std::string>& options, std::string* error) {
  BoardOptions board;
  // Callers may pass a null `error` when they do not want the reason.
  auto fail = [error](std::string why) -> std::optional<BoardOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    const bool hasValue = i + 1 < options.size();
    if (option == "--no-version") {
      board.reportsVersion = false;
    } else if (option == "--refuse-handshake") {
      board.refuseHandshake = true;
    } else if (option == "--refuse-network") {
      board.refuseNetwork = true;
    } else if (option == "--board" || option == "--firmware" || option == "--kind") {
      if (!hasValue) return fail(option + " needs a value");
      // Stepping `i` here consumes the value, so the loop does not read it as an option; a value
      // that starts with "--" is taken as it stands.
      const std::string& value = options[++i];
      if (option == "--board") {
        board.logFolder = value;
      } else if (option == "--firmware") {
        // "|" separates the fields of a frame and "#" ends it, so either one inside the version
        // would break the reply apart.
        if (value.find_first_of("|#") != std::string::npos) return fail("--firmware takes no \"|\" or \"#\"");
        board.firmwareVersion = value;
      } else {
        int kind = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kind);
        // The end check refuses trailing text: "12x" parses as 12 but stops before the "x". An
        // empty value fails in `ec`.
        if (ec != std::errc() || end != value.data() + value.size() || kind < 0 || kind > 255)
          return fail("--kind takes a device kind from 0 to 255");
        board.deviceKind = kind;
      }
    } else {
      return fail("unknown option " + option);
    }
  }
  return board;
}

std::optional<std::vector<std::pair<std::string, std::string>>> packedLogsIn(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> logs;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    // An entry whose type cannot be read is skipped, while a matching log that cannot be opened
    // fails the whole listing.
    if (!entry.is_regular_file(error) || !isPackedLogName(name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) return std::nullopt;
    logs.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // Directory iteration has no defined order, so sorting makes the result repeatable.
  std::sort(logs.begin(), logs.end());
  return logs;
}

bool applyBoardOptions(const BoardOptions& options, MachineConfig& config, std::string* error) {
  if (options.logFolder) {
    // The folder is read before anything is assigned, so a failure leaves the configuration as it
    // was.
    const auto logs = packedLogsIn(*options.logFolder);
    if (!logs) {
      if (error) *error = "cannot read the folder " + options.logFolder->string();
      return false;
    }
    config.logFiles = {logs->begin(), logs->end()};
  }
  if (options.firmwareVersion) config.network.firmwareVersion = *options.firmwareVersion;
  if (options.deviceKind) config.firmwareDeviceKind = *options.deviceKind;
  config.network.reportsVersion = options.reportsVersion;
  return true;
}

void applyBoardFaults(const BoardOptions& options, ControllerServer& server) {
  server.setRefuseHandshake(options.refuseHandshake);
  if (options.refuseNetwork)
    server.script(wire::C_SETNETWORK, ReplyScript::answer("$83|0|5|The board refuses new network parameters#"));
}

}  // namespace standins::controller
