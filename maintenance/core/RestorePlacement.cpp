#include "maintenance/core/RestorePlacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

#include "maintenance/core/RestoreJournal.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

// The files SQLite keeps beside a database: what they hold belongs to the
// file they lie beside, and the first open applies it to whatever file then
// has that name.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// A path that could not be moved, made, synced or written, and why.
struct Failure {
  Failure() = default;
  Failure(fs::path at, std::error_code code) : path(std::move(at)), why(code) {}
  explicit Failure(std::string text) : said(std::move(text)) {}
  fs::path path;
  std::error_code why;
  std::string said;  // what a failure that comes as a text says
  explicit operator bool() const { return bool(why) || !said.empty(); }
  std::string text() const { return said.empty() ? path.string() + ": " + why.message() : said; }
};

fs::path asideFolderFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".replaced");
}

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// A sync that failed, as the failure of `path`.
Failure synced(bool done, const fs::path& path) {
  return done ? Failure{} : Failure{path, std::error_code(errno, std::generic_category())};
}

// A folder no longer there has nothing left to sync.
Failure syncFolders(const std::set<fs::path>& folders) {
  for (const auto& folder : folders) {
    Failure failed = synced(platform::winpath::syncFolder(folder), folder);
    if (failed && present(folder)) return failed;
  }
  return {};
}

// The folders from the one holding `path` up to `top`, both included.
void addFoldersUpTo(const fs::path& path, const fs::path& top, std::set<fs::path>& folders) {
  for (fs::path folder = path.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
    folders.insert(folder);
    if (folder == top) break;
  }
}

// Every folder whose names a placing or its undoing changes.
std::set<fs::path> foldersOf(const RestoreJournal& journal, const fs::path& base) {
  std::set<fs::path> folders{base};
  for (const auto& entry : journal.entries) {
    addFoldersUpTo(entry.restored, base, folders);
    addFoldersUpTo(entry.target, base, folders);
    for (const auto& aside : entry.asides) addFoldersUpTo(aside.to, base, folders);
  }
  return folders;
}

// Held while the program folder's files are moved: a program starting
// meanwhile waits for the placing instead of taking it for one cut short.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Whether a file can take the place `target`: it is no folder, and the
// nearest folder above it that exists may be written.
std::error_code checkDestination(const fs::path& target) {
  std::error_code error;
  if (fs::is_directory(target, error)) return std::make_error_code(std::errc::is_a_directory);
  fs::path folder = target.parent_path();
  while (!fs::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  if (!fs::is_directory(folder, error)) return std::make_error_code(std::errc::not_a_directory);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::error_code(errno, std::generic_category());
  return {};
}

Failure move(const fs::path& from, const fs::path& to, const fs::path& named) {
  std::error_code why;
  fs::rename(from, to, why);
  return {named, why};
}

// Every restored file not yet in place takes it, once what it replaces has
// gone aside. A file no longer in the staging folder is in place already,
// so a placing cut short goes on where it stopped.
Failure finish(const RestoreJournal& journal) {
  for (const auto& entry : journal.entries) {
    if (!present(entry.restored)) continue;
    for (const auto& aside : entry.asides)
      if (present(aside.from) && !present(aside.to))
        if (const auto failed = move(aside.from, aside.to, aside.from)) return failed;
    std::error_code why;
    fs::create_directories(entry.target.parent_path(), why);
    if (why) return {entry.target, why};
    if (const auto failed = move(entry.restored, entry.target, entry.target)) return failed;
  }
  return {};
}

// The restored files placed leave again and the current ones go back; what
// is back already stays, so an undoing cut short goes on where it stopped.
Failure undo(const RestoreJournal& journal) {
  Failure first;
  for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
    const bool replacesOne = !entry->asides.empty() && entry->asides.front().from == entry->target;
    // A current file coming back takes the restored one's place by itself.
    if (!replacesOne && !present(entry->restored) && present(entry->target))
      if (const auto failed = move(entry->target, entry->restored, entry->target); failed && !first) first = failed;
    for (auto aside = entry->asides.rbegin(); aside != entry->asides.rend(); ++aside)
      if (present(aside->to))
        if (const auto failed = move(aside->to, aside->from, aside->from); failed && !first) first = failed;
  }
  return first;
}

// Whether every restored file is whole where it lies now.
bool whole(const RestoreJournal& journal) {
  return std::all_of(journal.entries.begin(), journal.entries.end(), [](const RestoreJournal::Entry& entry) {
    std::error_code why;
    const auto size = fs::file_size(present(entry.restored) ? entry.restored : entry.target, why);
    return !why && size == entry.size;
  });
}

// Written beside its place and synced there first, so that the journal
// found is always a whole one; a kill before it took its name leaves the
// part, and no placing begun.
fs::path journalPartFor(const fs::path& file) { return file.string() + ".part"; }

Failure writeJournal(const RestoreJournal& journal, const fs::path& file) {
  const fs::path part = journalPartFor(file);
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out << encodeJournal(journal, file.parent_path());
  out.close();
  if (!out) return {part, std::error_code(errno, std::generic_category())};
  if (const auto failed = synced(platform::winpath::syncFileAndFolder(part), part)) return failed;
  return synced(platform::winpath::renameSynced(part, file), file);
}

// The moves made are synced, then the journal goes: from then on nothing is
// left to finish or undo, and the files replaced may go too.
Failure closeJournal(const RestoreJournal& journal, const fs::path& programFolder) {
  const fs::path base = programFolder.parent_path();
  if (const auto failed = syncFolders(foldersOf(journal, base))) return failed;
  std::error_code why;
  fs::remove(restoreJournalFor(programFolder), why);
  if (why) return {restoreJournalFor(programFolder), why};
  if (const auto failed = synced(platform::winpath::syncFolder(base), base)) return failed;
  fs::remove_all(asideFolderFor(programFolder), why);
  return {};
}

// The current files go back, the journal saying so first: a kill while
// they do must not be taken for a placing to finish. A journal that cannot
// say so is no reason to leave them aside.
Failure undoPlacing(RestoreJournal& journal, const fs::path& programFolder) {
  journal.state = RestoreJournal::State::Undoing;
  writeJournal(journal, restoreJournalFor(programFolder));
  Failure failed = undo(journal);
  if (!failed) failed = closeJournal(journal, programFolder);
  return failed;
}

// The journal of the placing: each restored file, and what goes aside for it
// (the current file under its number, its companions after it).
RestoreJournal planPlacing(const std::vector<std::pair<fs::path, fs::path>>& placings, const fs::path& aside) {
  std::set<fs::path> targets;
  for (const auto& [restored, target] : placings) targets.insert(target);
  RestoreJournal journal;
  for (size_t i = 0; i < placings.size(); ++i) {
    const auto& [restored, target] = placings[i];
    std::error_code why;
    RestoreJournal::Entry entry{restored, target, fs::file_size(restored, why), {}};
    const std::string name = std::to_string(i);
    if (present(target)) entry.asides.push_back({target, aside / name});
    for (const char* companion : kCompanions) {
      const fs::path file = target.string() + companion;
      if (!targets.count(file) && present(file)) entry.asides.push_back({file, aside / (name + companion)});
    }
    journal.entries.push_back(std::move(entry));
  }
  return journal;
}

// Syncs every restored file and the folders that name it, up to `top`.
Failure syncRestored(const RestoreJournal& journal, const fs::path& top) {
  std::set<fs::path> folders;
  for (const auto& entry : journal.entries) {
    if (const auto failed = synced(platform::winpath::syncFileAndFolder(entry.restored), entry.restored)) return failed;
    addFoldersUpTo(entry.restored, top, folders);
  }
  return syncFolders(folders);
}

}  // namespace

fs::path stagingFolderFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".restoring");
}

bool placeRestoredFiles(const fs::path& staged, const fs::path& programFolder, std::string& error) {
  // Each folder of the program folder is listed once, not once a file.
  const platform::winpath::ListingScope lookups;
  std::vector<std::pair<fs::path, fs::path>> placings;
  std::error_code failure;
  for (auto it = fs::recursive_directory_iterator(staged, failure); !failure && it != fs::end(it);
       it.increment(failure)) {
    if (!it->is_regular_file(failure)) continue;
    std::string relative = fs::relative(it->path(), staged, failure).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    placings.push_back({it->path(), platform::winpath::inFolder(programFolder, relative)});
  }
  if (failure) {
    error = staged.string() + ": " + failure.message();
    return false;
  }
  for (const auto& [restored, target] : placings) {
    if (const std::error_code refused = checkDestination(target)) {
      error = target.string() + ": " + refused.message();
      return false;
    }
  }

  const FolderLock lock(programFolder);
  const fs::path aside = asideFolderFor(programFolder);
  fs::remove_all(aside, failure);
  fs::create_directories(aside, failure);
  if (failure) {
    error = aside.string() + ": " + failure.message();
    return false;
  }
  RestoreJournal journal = planPlacing(placings, aside);
  const fs::path journalFile = restoreJournalFor(programFolder);
  Failure failed = syncRestored(journal, stagingFolderFor(programFolder));
  if (!failed) failed = writeJournal(journal, journalFile);
  if (failed) {
    std::error_code ignored;
    fs::remove(journalFile, ignored);
    fs::remove_all(aside, ignored);
    error = failed.text();
    return false;
  }
  failed = finish(journal);
  if (!failed) failed = closeJournal(journal, programFolder);
  if (!failed) return true;
  error = failed.text();
  undoPlacing(journal, programFolder);
  return false;
}

bool settleInterruptedRestore(const fs::path& programFolder, std::string& error) {
  const fs::path journalFile = restoreJournalFor(programFolder);
  const FolderLock lock(programFolder);
  std::error_code ignored;
  fs::remove(journalPartFor(journalFile), ignored);
  if (!present(journalFile)) return true;
  std::string text;
  if (!platform::winpath::readWholeFile(journalFile, text, error)) return false;
  std::optional<RestoreJournal> journal = decodeJournal(text, programFolder.parent_path());
  if (!journal) {
    error = journalFile.string() + ": " + std::make_error_code(std::errc::illegal_byte_sequence).message();
    return false;
  }
  // A placing that cannot be finished is undone, as when it failed at once.
  const bool toFinish = journal->state == RestoreJournal::State::Placing && whole(*journal);
  Failure failed = toFinish ? finish(*journal) : Failure{};
  if (toFinish && !failed) failed = closeJournal(*journal, programFolder);
  if (!toFinish || failed) failed = undoPlacing(*journal, programFolder);
  if (failed) {
    error = failed.text();
    return false;
  }
  fs::remove_all(stagingFolderFor(programFolder), ignored);
  return true;
}

}  // namespace maintenance
