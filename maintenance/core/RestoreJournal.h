#pragma once
// What a placing of restored files needs to be finished or undone after a
// kill or a power cut: every restored file with its size and its place, and
// the current files that go aside for it. It is written whole on the hard
// disk, beside the program folder, before the first file moves, and goes
// away only once the placing is finished or undone and synced.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maintenance {

struct RestoreJournal {
  // Placing: the restored files were whole and synced when it was written,
  // so a placing cut short is finished. Undoing: the placing failed, and
  // the current files go back.
  enum class State { Placing, Undoing };

  // A current file (or a database companion) and where it waits.
  struct Aside {
    std::filesystem::path from;
    std::filesystem::path to;
  };
  struct Entry {
    std::filesystem::path restored;  // in the staging folder
    std::filesystem::path target;    // in the program folder
    std::uintmax_t size = 0;         // of the restored file
    std::vector<Aside> asides;       // the target's current file first, when there is one
  };

  State state = State::Placing;
  std::vector<Entry> entries;
};

// The journal's file for a program folder (beside it, on its disk).
std::filesystem::path restoreJournalFor(const std::filesystem::path& programFolder);

// The journal as text, its paths relative to `base` (the folder above the
// program folder, so that it holds whatever that folder is called), and
// back; nothing for a text that is not a whole journal.
std::string encodeJournal(const RestoreJournal& journal, const std::filesystem::path& base);
std::optional<RestoreJournal> decodeJournal(std::string_view text, const std::filesystem::path& base);

}  // namespace maintenance
