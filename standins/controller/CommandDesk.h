#pragma once
// The controller's answer to every command code: it reads the request
// fields, asks the cash machine or the board data, and builds the reply in
// the shape the client decodes for that code. Plain C++.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standins/controller/CashMachine.h"

namespace standins::controller {

// What the link must do for one command.
struct DeskAnswer {
  // The reply's bytes; nothing when the controller sends no reply (codes
  // that are not commands).
  std::optional<std::string> reply;
  // Firmware commands first pull this file from the client; their reply
  // then comes from `CommandDesk::afterPull`.
  std::optional<std::string> pullPath;
};

// The link's facts that some replies carry.
struct LinkFacts {
  int hostPort = 0;
  int officePort = 0;
  std::int32_t seed = 0;
  int protocolVersion = 5;
};

class CommandDesk {
 public:
  explicit CommandDesk(CashMachine& machine);

  DeskAnswer answer(int code, const std::vector<std::string>& fields, const LinkFacts& facts);
  // The reply of a firmware command once its file arrived (or did not).
  std::optional<std::string> afterPull(int code, const std::vector<std::string>& fields,
                                       const std::optional<std::string>& file);

  // Board data that tests and the program set and read.
  void setLogFile(const std::string& name, const std::string& content) { logFiles_[name] = content; }
  const std::string* logFile(const std::string& name) const;
  const BoardNetwork& network() const { return network_; }
  const std::vector<std::string>& display() const { return display_; }
  const std::vector<std::string>& dateTime() const { return dateTime_; }
  // The firmware file last installed with "$56" (its path and bytes).
  const std::pair<std::string, std::string>& installedFirmware() const { return installed_; }

 private:
  std::optional<std::string> replyTo(int code, const std::vector<std::string>& fields, const LinkFacts& facts);
  // The command families, each with the replies of its own codes.
  // Connection, the machine's state and devices:
  std::optional<std::string> sessionReply(int code, const std::vector<std::string>& fields, const LinkFacts& facts);
  // Charges, payouts, emptying and the counters of the money moved:
  std::optional<std::string> moneyReply(int code, const std::vector<std::string>& fields);
  // Levels, accept states, currencies and the machine's properties:
  std::optional<std::string> levelReply(int code, const std::vector<std::string>& fields);
  // The board: display, clock, network, log files and firmware files:
  std::optional<std::string> boardReply(int code, const std::vector<std::string>& fields, const LinkFacts& facts);
  // A failure reply worded in the machine's language.
  std::optional<std::string> refuse(int code, int error) const;

  CashMachine& machine_;
  BoardNetwork network_;
  std::map<std::string, std::string> logFiles_;
  std::map<std::string, std::int32_t> ccChange_;
  std::vector<std::string> display_;
  std::vector<std::string> dateTime_;
  std::pair<std::string, std::string> installed_;
};

}  // namespace standins::controller
