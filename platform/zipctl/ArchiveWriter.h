#pragma once
// The zip control: puts the files of an item list into a zip archive.
// Set the archive path, the options, the item list, then write the action;
// the write runs the whole action (raising the status and disk-prompt
// events meanwhile) and leaves an ArchiveResult in Result.
//
// Entries are stored under their folder path without the drive
// ("C:\PX\PXDatos.MDB" as "PX/PXDatos.MDB"), deflated. The action writes a new
// archive holding the listed files; an archive of the same name is replaced
// only once the new one is complete. With the option kSpanDisks the archive
// is a split archive on the removable drive of its path, one segment per
// medium (RemovableMedium.h), each under the archive's own name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/zipctl/ArchiveControl.h"

namespace platform::zipctl {

class ArchiveWriter : public ArchiveControl {
 public:
  static constexpr int32_t kSpanDisks = 0x8000;
  static constexpr int16_t kActionAdd = 4;
  // The box shown when a disk's old archive must give way and no whole copy
  // of it can be kept to put it back (the hard disk has no room for it, or
  // the disk could not take it back): OK lets it go, Cancel stops the copy.
  static constexpr const char* kOldCopyNotKept =
      "La copia anterior que hay en el disco no se puede guardar entera para devolverla al disco si la copia no "
      "termina. Si acepta, la copia anterior se borrará para dejar sitio a la nueva; si cancela, la copia se detiene "
      "y el disco queda como estaba.";
  static constexpr const char* kOldCopyTitle = "Copia anterior";

  // Dispatch ids of the late-bound face.
  enum Id : int32_t {
    kIdArchivePath = 1,
    kIdItemList = 2,
    kIdOptions = 37,
    kIdResult = 39,
    kIdAction = 40,
    kIdMajorStatusFlag = 50,
    kIdMinorStatusFlag = 51,
  };

  // A path in Windows form; double quotes around it are dropped.
  const std::string& ArchivePath() const { return archivePath_; }
  void setArchivePath(const std::string& path) { archivePath_ = path; }
  int32_t Options() const { return options_; }
  void setOptions(int32_t options) { options_ = options; }
  const std::string& ItemList() const { return itemList_; }
  void setItemList(const std::string& list) { itemList_ = list; }
  using ArchiveControl::Action;
  void setAction(int16_t action);

  // Listed files whose bytes come from another file, each under its own
  // entry name: a live database goes in as its committed copy.
  void setStandIns(std::map<std::filesystem::path, std::filesystem::path> standIns) { standIns_ = std::move(standIns); }

  // Where a spanned copy keeps the old archives it takes off its disks
  // until it is whole (KeptCopies.h): a folder on a disk that outlives a
  // kill or a power cut. None: a private temp folder, which does not.
  void setKeptCopiesFolder(std::filesystem::path folder) { keptCopies_ = std::move(folder); }

  // After a spanned copy that did not end: the disks (numbered from 1) that
  // no longer hold the old archive their segment replaced.
  const std::vector<int>& oldArchivesLost() const { return oldArchivesLost_; }

  // WhyFailed() tells, after an archive that could not be written: its
  // folder and why. After a spanned copy: the drive or folder that failed
  // and why (kArchiveWriteFailed; also the program folder's drive, which
  // takes one disk only, that the copy does not fit), or the disk size set
  // that is no number
  // (kBadArguments) or too small for the archive's records (kVolumeTooSmall).

 private:
  int run();
  int notWritten(int result, const std::filesystem::path& archive, int errnum);

  std::string archivePath_;
  int32_t options_ = 0;
  std::string itemList_;
  std::map<std::filesystem::path, std::filesystem::path> standIns_;
  std::filesystem::path keptCopies_;
  std::vector<int> oldArchivesLost_;
};

}  // namespace platform::zipctl
