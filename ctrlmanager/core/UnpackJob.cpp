/*
 * Turns packed logs, one call each, into split files in the same folder and records how each
 * attempt went. A log is read whole, split in memory and checked against the output paths already
 * claimed in this job; only then are old files removed and new ones written. Claims and outcomes
 * stay with the UnpackJob, so a collision is noticed only between logs given to the same job, and
 * the report lists the outcomes in call order.
 */
#include "ctrlmanager/core/UnpackJob.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "ctrlmanager/core/PackedLog.h"

namespace ctrlmanager {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes what is still buffered, so a write that fails only then also
  // counts. A file that could not be opened ends here as false too.
  out.close();
  return !out.fail();
}

std::string line(const UnpackOutcome& o) {
  const std::string name = o.packedLog.filename().string();
  switch (o.kind) {
    case UnpackOutcome::Done:
      return name + ": done";
    case UnpackOutcome::Stopped:
      return name + ": stopped at offset " + std::to_string(o.stoppedAt);
    case UnpackOutcome::Unreadable:
      return name + ": unreadable";
    case UnpackOutcome::Empty:
      return name + ": empty";
    case UnpackOutcome::WriteFailed:
      return name + ": could not write " + o.detail;
    case UnpackOutcome::Collides:
      return name + ": not unpacked, its logs would replace those of " + o.detail;
  }
  return name;
}

}  // namespace

const UnpackOutcome& UnpackJob::UnpackLogFile(const fs::path& packedLog) {
  // The next call may grow the vector, so a returned reference holds only until then.
  UnpackOutcome& outcome = outcomes_.emplace_back();
  outcome.packedLog = packedLog;
  const auto bytes = readWhole(packedLog);
  if (!bytes) {
    outcome.kind = UnpackOutcome::Unreadable;
    return outcome;
  }
  if (bytes->empty()) {
    outcome.kind = UnpackOutcome::Empty;
    return outcome;
  }
  const fs::path folder = packedLog.parent_path();
  const SplitResult split = splitPackedLog(*bytes, outputEnding(packedLog.filename().string()), lowLevel_);

  std::vector<fs::path> touched;
  for (const auto& name : split.replaced) touched.push_back(folder / name);
  for (const auto& output : split.outputs) touched.push_back(folder / output.name);
  for (const auto& path : touched) {
    auto earlier = std::find_if(claimed_.begin(), claimed_.end(), [&](const auto& c) { return c.first == path; });
    // LOG12.log and LOG2.log both have the ending "2.log", so in one folder they can claim the
    // same names; the second is turned away before a file is touched. Unpacking the same log again
    // passes, as the claim is its own.
    if (earlier != claimed_.end() && earlier->second != packedLog) {
      outcome.kind = UnpackOutcome::Collides;
      outcome.detail = earlier->second.filename().string();
      return outcome;
    }
  }
  // Claimed before writing, so the names stay taken even when a write fails below.
  for (const auto& path : touched) claimed_.emplace_back(path, packedLog);

  std::error_code ignored;
  for (const auto& name : split.replaced) fs::remove(folder / name, ignored);
  for (const auto& output : split.outputs) {
    if (!writeWhole(folder / output.name, output.bytes)) {
      outcome.kind = UnpackOutcome::WriteFailed;
      outcome.detail = output.name;
      return outcome;
    }
    outcome.written.push_back(output.name);
  }
  if (split.stoppedAt) {
    outcome.kind = UnpackOutcome::Stopped;
    outcome.stoppedAt = *split.stoppedAt;
  }
  return outcome;
}

std::string UnpackJob::report() const {
  std::string text = "Unpacking done!";
  for (const auto& o : outcomes_) text += "\n" + line(o);
  return text;
}

std::string nothingUnpackedReport() { return "Unpacking done!\nNothing was unpacked."; }

}  // namespace ctrlmanager
