#include "platform/zipctl/ArchiveReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "platform/zipctl/ContentPrint.h"
#include "platform/zipctl/DriveMedium.h"
#include "platform/zipctl/ItemList.h"
#include "platform/zipctl/SplitLayout.h"
#include "platform/zipctl/StagingFolder.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

constexpr size_t kChunk = 1 << 18;

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct Selected {
  zip_uint64_t index;
  std::string name;
  uint64_t size;
  time_t modified;
  bool folder;
};

bool startsWithSpanning(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char signature[4] = {};
  in.read(signature, 4);
  return in.gcount() == 4 && signature[0] == 'P' && signature[1] == 'K' && signature[2] == 7 && signature[3] == 8;
}

// Why this user may not read `file`, which is there (its own mode, or a
// folder above it closed to the user); empty when it may, or is not there.
std::string unreadable(const fs::path& file) {
  if (::access(file.c_str(), R_OK) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
  const int why = errno;
  const fs::path named = why == EACCES && ::access(file.parent_path().c_str(), X_OK) != 0 ? file.parent_path() : file;
  return named.string() + ": " + std::system_category().message(why) + ".";
}

// Why a drive whose folder holds no `file` gives no copy.
std::string noCopyIn(const fs::path& file) {
  return "En la carpeta " + file.parent_path().string() + " no hay ninguna copia: falta " + file.filename().string() +
         ".";
}

bool isLink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Writes one entry's bytes beside its final name; renames it into place.
// A write that fails leaves its errno in `failure`.
int extractFile(zip_t* archive, const Selected& entry, const fs::path& target,
                const std::function<bool(uint64_t)>& progress, int& failure) {
  zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
  if (!in) return kArchiveCorrupt;
  const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = errno;
    zip_fclose(in);
    return kExtractWriteFailed;
  }
  std::vector<char> buffer(kChunk);
  uint64_t done = 0;
  int result = kSuccess;
  for (;;) {
    const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
    if (n < 0) {
      result = kArchiveCorrupt;
      break;
    }
    if (n == 0) break;
    for (zip_int64_t at = 0; at < n && result == kSuccess;) {
      const ssize_t w = ::write(fd, buffer.data() + at, static_cast<size_t>(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failure = w < 0 ? errno : ENOSPC;
        result = kExtractWriteFailed;
      } else
        at += w;
    }
    if (result != kSuccess) break;
    done += static_cast<uint64_t>(n);
    if (!progress(done)) {
      result = kCancelled;
      break;
    }
  }
  if (zip_fclose(in) != 0 && result == kSuccess) result = kArchiveCorrupt;
  if (::close(fd) != 0 && result == kSuccess) {
    failure = errno;
    result = kExtractWriteFailed;
  }
  if (result == kSuccess) {
    const struct timespec times[2] = {{entry.modified, 0}, {entry.modified, 0}};
    ::utimensat(AT_FDCWD, part.c_str(), times, 0);
    if (::rename(part.c_str(), target.c_str()) != 0) {
      failure = errno;
      result = kExtractWriteFailed;
    }
  }
  if (result != kSuccess) ::unlink(part.c_str());
  return result;
}

}  // namespace

bool isSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool ArchiveReader::askForDisk(int32_t kind, int32_t disk, int32_t disks, const std::string& why) {
  if (quiet_) return false;
  std::string text = kind == kPromptDiskOfSet ? "Insert disk " + std::to_string(disk) + " of " + std::to_string(disks)
                                              : (disks == -1 ? std::string("Insert the last disk of the set")
                                                             : "Insert disk " + std::to_string(disk));
  std::string title = "Disk";
  events_.raise(&ArchiveEvents::DiskPrompt, kind, int32_t{0}, disk, disks, std::ref(text), std::ref(title), int32_t{0});
  // Why the disk is asked for, after the handler's text.
  if (!why.empty()) text += ". " + why;
  return forms::msgBox(text, forms::vbOKCancel | forms::vbExclamation, title) == forms::vbOK;
}

void ArchiveReader::setAction(int16_t action) {
  action_ = action;
  result_ = static_cast<int16_t>(action == kActionExtract ? run() : kBadArguments);
}

int ArchiveReader::tempFolderFailed(const fs::path& folder, int errnum) {
  tempFolder_ = folder;
  tempFolderError_ = errors::writeError(errnum);
  return kTempWriteFailed;
}

int ArchiveReader::noLastDisk(const fs::path& file, bool oneDisk) {
  std::error_code error;
  if (file.empty()) {
    whyFailed_ = unquoted(archivePath_) + ": " + errors::mediumError(ENODEV).description + ".";
    return kArchiveNotFound;
  }
  whyFailed_ = unreadable(file);
  if (!whyFailed_.empty()) return kArchiveNotFound;
  if (!fs::exists(file, error)) {
    whyFailed_ = noCopyIn(file);
    return kArchiveNotFound;
  }
  if (oneDisk) return damaged(file, 1);
  whyFailed_ = file.string() + " no es el último disco de una copia de seguridad.";
  return kArchiveCorrupt;
}

int ArchiveReader::damaged(const fs::path& file, int disks) {
  // A set found sound disk by disk may still mix the disks of two copies.
  whyFailed_ = disks > 1 ? "Los " + std::to_string(disks) +
                               " discos leídos no forman una copia de seguridad: alguno es de otra copia, se ha "
                               "introducido fuera de su orden o está dañado."
                         : file.string() + " no es una copia de seguridad, o está dañada.";
  return kArchiveCorrupt;
}

int ArchiveReader::cannotWrite(const fs::path& path, int errnum) {
  whyFailed_ = path.string() + ": " + std::system_category().message(errnum) + ".";
  return kExtractWriteFailed;
}

int ArchiveReader::noMedium(const DriveMedium& drive) {
  whyFailed_ = drive.noMediumText();
  return kArchiveNotFound;
}

int ArchiveReader::run() {
  tempFolder_.clear();
  tempFolderError_ = {};
  whyFailed_.clear();
  const std::string path = unquoted(archivePath_);
  const fs::path destination = resolveNow(unquoted(destination_));
  if (path.empty() || destination.empty()) return kBadArguments;

  // The medium at the drive must hold the end of the archive; a set of
  // several disks is then gathered, first to last, into one file.
  StagingFolder staging;
  // A file is read only from a medium in the drive: with none, what lies
  // under an empty mount point is the hard disk's, not the stick's.
  DriveMedium drive(path);
  DriveMedium::Look look = drive.look();
  fs::path single = look.file;
  EndRecord end;
  std::error_code error;
  // A file without an end record is another disk of a set, or a damaged
  // archive: the user is asked for the last disk, saying why, and giving up
  // says which.
  while (!look.medium || !fs::is_regular_file(single, error) || !readEndRecord(single, end)) {
    // The program folder's drive is the one disk there is: no other can be put in.
    if (look.programDisk) return noLastDisk(single, true);
    const int missing = look.medium || single.empty() ? noLastDisk(single, false) : noMedium(drive);
    if (!askForDisk(kPromptDisk, 1, -1, whyFailed_)) return missing;
    whyFailed_.clear();
    look = drive.look();
    single = look.file;
  }
  const fs::path lastDisk = single;
  if (end.disk > 0) {
    if (!staging) return tempFolderFailed(staging.tempFolder(), staging.failure());
    const int disks = end.disk + 1;
    std::vector<fs::path> segments(static_cast<size_t>(disks));
    if (const int r = staging.copyIn(single, "segment" + std::to_string(disks), segments.back()))
      return r == kTempWriteFailed ? tempFolderFailed(staging.tempFolder(), staging.failure()) : r;
    // The disks read so far, known by their bytes.
    std::vector<ContentPrint> read{printOf(segments.back()).value_or(ContentPrint{})};
    for (int d = 1; d < disks; ++d) {
      fs::path& segment = segments[static_cast<size_t>(d - 1)];
      // Why the disk is asked for again: what the drive holds instead.
      std::string why = look.medium ? std::string() : drive.noMediumText();
      for (;;) {
        if (!askForDisk(kPromptDiskOfSet, d, disks, why)) return kCancelled;
        look = drive.look();
        const fs::path medium = look.file;
        EndRecord other;
        // A medium that holds the end of a set, or a first disk without the
        // spanning signature, is the wrong disk.
        if (!look.medium) {
          why = drive.noMediumText();
        } else if (const std::string closed = unreadable(medium); !closed.empty()) {
          why = closed;
        } else if (!fs::is_regular_file(medium, error)) {
          why = noCopyIn(medium);
        } else if (readEndRecord(medium, other)) {
          why = medium.string() + " es el último disco de una copia, no el disco " + std::to_string(d) + ".";
        } else if (d == 1 && !startsWithSpanning(medium)) {
          why = medium.string() + " no es el primer disco de una copia.";
        } else {
          if (const int r = staging.copyIn(medium, "segment" + std::to_string(d), segment))
            return r == kTempWriteFailed ? tempFolderFailed(staging.tempFolder(), staging.failure()) : r;
          // A disk already read is not this one either.
          const auto print = printOf(segment);
          if (!print || std::find(read.begin(), read.end(), *print) == read.end()) {
            read.push_back(print.value_or(ContentPrint{}));
            break;
          }
          why = medium.string() + " es un disco de esta copia que ya se ha leído.";
        }
      }
    }
    single = staging.path() / "joined.zip";
    int writeFailure = 0;
    if (const int r = joinArchive(segments, single, {}, &writeFailure))
      return r == kExtractWriteFailed ? tempFolderFailed(staging.tempFolder(), writeFailure)
             : r == kArchiveCorrupt   ? damaged(lastDisk, disks)
                                      : r;
  }

  int code = 0;
  ZipHandle archive(zip_open(single.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return code == ZIP_ER_NOENT ? kArchiveNotFound : damaged(lastDisk, end.disk + 1);

  std::vector<std::string> patterns = splitItemList(fileSpec_);
  for (auto& pattern : patterns) std::replace(pattern.begin(), pattern.end(), '\\', '/');
  std::vector<Selected> selected;
  uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
      return damaged(lastDisk, end.disk + 1);
    std::string name = stat.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool folder = name.ends_with('/');
    const std::string bare = folder ? name.substr(0, name.size() - 1) : name;
    if (!std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) { return matchesWildcard(p, bare); }))
      continue;
    if (!isSafeEntryName(bare) || isLink(archive.get(), static_cast<zip_uint64_t>(i))) {
      whyFailed_ =
          "La entrada " + std::string(stat.name) + " saldría de la carpeta de destino: no se ha descomprimido nada.";
      return kUnsafeEntry;
    }
    selected.push_back({static_cast<zip_uint64_t>(i), bare, stat.size, stat.mtime, folder});
    total += stat.size;
  }
  if (selected.empty()) return kNothingToDo;

  // Each folder the entries go to is listed once, not once an entry: the
  // disks are all read by now, so no medium changes under a listing.
  const winpath::ListingScope lookups;
  uint64_t before = 0;
  for (const auto& entry : selected) {
    std::string relative = entry.name;
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const fs::path target = winpath::inFolder(destination, relative);
    const fs::path folder = entry.folder ? target : target.parent_path();
    fs::create_directories(folder, error);
    if (error) return cannotWrite(folder, error.value());
    if (entry.folder) continue;
    if (!overwrite_ && fs::exists(target, error)) {
      before += entry.size;
      continue;
    }
    int failure = 0;
    const int r = extractFile(
        archive.get(), entry, target,
        [&](uint64_t done) {
          const bool goOn = file(entry.name, entry.size ? static_cast<int>(done * 100 / entry.size) : 100);
          return overall(entry.name, total ? static_cast<int>((before + done) * 100 / total) : 100) && goOn;
        },
        failure);
    if (r == kArchiveCorrupt) return damaged(lastDisk, end.disk + 1);
    if (r == kExtractWriteFailed) return cannotWrite(target, failure);
    if (r) return r;
    if (entry.size == 0) file(entry.name, 100);
    before += entry.size;
  }
  overall({}, 100);
  return kSuccess;
}

}  // namespace platform::zipctl
