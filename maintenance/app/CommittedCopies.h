#pragma once
// The databases of an item list in their committed state, copied through
// the database engine into a private folder that goes away with the object,
// for the zip control to archive in their place: the bytes of a live
// database may hold a writer's uncommitted pages, and its journal is not in
// the set, so a copy of those bytes could restore a state that never was.
#include <filesystem>
#include <map>
#include <string>

#include "platform/errors/RunTimeError.h"
#include "platform/zipctl/StagingFolder.h"

namespace maintenance {

class CommittedCopies {
 public:
  // Copies every database (a name ending in .MDB, in any case, with the
  // database engine's header) that the item list names; false with the
  // first database's error (3000 when a writer held it past the busy
  // time-out or the temp folder takes no copy, 3343 for a damaged one), its
  // file name in failed(). Any other file of such a name, say one carried
  // over from the Windows till, has no stand-in: it is archived as it lies.
  bool take(const std::string& itemList, platform::errors::RunTimeError& error);
  const std::string& failed() const { return failed_; }
  // After a temp folder that took no copy (not there, this user may not
  // write in it, or it filled with a copy): the folder and why,
  // "<folder>: <cause>"; else empty.
  const std::string& tempFolderFailure() const { return tempFolderFailure_; }

  // Each database's file, as the item list finds it, with its copy.
  const std::map<std::filesystem::path, std::filesystem::path>& standIns() const { return standIns_; }

 private:
  platform::zipctl::StagingFolder folder_;
  std::map<std::filesystem::path, std::filesystem::path> standIns_;
  std::string failed_;
  std::string tempFolderFailure_;
};

}  // namespace maintenance
