#pragma once
// Unpacking chosen packed logs into the folder each one lies in: one split
// per packed log, its outputs written whole, and a line per packed log for
// the report that follows the run.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ctrlmanager {

struct UnpackOutcome {
  enum Kind {
    Done,
    Stopped,      // a bad record ended the split; what came before it is written
    Unreadable,   // the packed log could not be opened or read
    Empty,        // nothing to split
    WriteFailed,  // an output could not be written (`detail` names it)
    Collides,     // its outputs would replace those of an earlier packed log (`detail`)
  };
  std::filesystem::path packedLog;
  Kind kind = Done;
  std::size_t stoppedAt = 0;
  std::string detail;
  std::vector<std::string> written;  // output names, in the order written
};

class UnpackJob {
 public:
  explicit UnpackJob(bool lowLevel) : lowLevel_(lowLevel) {}

  // Reads the packed log, splits it and writes its outputs beside it.
  const UnpackOutcome& UnpackLogFile(const std::filesystem::path& packedLog);

  const std::vector<UnpackOutcome>& outcomes() const { return outcomes_; }

  // "Unpacking done!" with one line per packed log.
  std::string report() const;

 private:
  bool lowLevel_;
  std::vector<UnpackOutcome> outcomes_;
  // Every output path this run may have written, with the packed log it came from.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> claimed_;
};

// The report when the choice was cancelled.
std::string nothingUnpackedReport();

}  // namespace ctrlmanager
