#include "platform/zipctl/ArchiveWriter.h"

#include <zip.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>

#include "platform/errors/RunTimeError.h"
#include "platform/forms/MessageBox.h"
#include "platform/winpath/WholeFile.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/DriveMedium.h"
#include "platform/zipctl/HeapReuse.h"
#include "platform/zipctl/ItemList.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/SplitLayout.h"
#include "platform/zipctl/StagingFolder.h"
#include "platform/zipctl/VolumeSize.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

// zlib's own default: libzip's (9) takes several times as long for a few
// per cent of size.
constexpr zip_uint32_t kDeflateLevel = 6;

int resultOf(const zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_CANCELLED:
      return kCancelled;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
    case ZIP_ER_CHANGED:
      return kSourceUnreadable;
    default:
      return kArchiveWriteFailed;
  }
}

// libzip reports progress by entries: entry j of n is under way while the
// fraction lies between j/n and (j+1)/n.
struct ProgressState {
  ArchiveWriter& writer;
  const std::vector<ListedFile>& files;
  double overallScale;  // the share of the overall bar this phase fills
  int lastEntry = -1;
  int lastOverall = -1;
  int lastFile = -1;
  bool stop = false;
};

void onProgress(zip_t*, double fraction, void* data) {
  auto& state = *static_cast<ProgressState*>(data);
  const double n = static_cast<double>(state.files.size());
  const int entry = std::min(static_cast<int>(fraction * n), static_cast<int>(n) - 1);
  const int filePercent = static_cast<int>(std::lround(std::clamp(fraction * n - entry, 0.0, 1.0) * 100));
  const int overall = static_cast<int>(std::lround(fraction * 100 * state.overallScale));
  const std::string& name = state.files[static_cast<size_t>(entry)].entryName;
  if (entry != state.lastEntry && state.lastEntry >= 0)
    state.stop |= !state.writer.file(state.files[static_cast<size_t>(state.lastEntry)].entryName, 100);
  if (entry != state.lastEntry || filePercent != state.lastFile) state.stop |= !state.writer.file(name, filePercent);
  if (overall != state.lastOverall) state.stop |= !state.writer.overall(name, overall);
  state.lastEntry = entry;
  state.lastFile = filePercent;
  state.lastOverall = overall;
}

int onCancel(zip_t*, void* data) { return static_cast<ProgressState*>(data)->stop ? 1 : 0; }

// `errnum` tells, when the archive could not be written, the system's
// reason (0 when libzip gave none).
int writeZip(const fs::path& target, const std::vector<ListedFile>& files, ProgressState& progress, int& errnum) {
  int code = 0;
  errnum = 0;
  zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    errnum = errno;
    return kArchiveWriteFailed;
  }
  for (const auto& listed : files) {
    zip_source_t* source = zip_source_file(archive, listed.source.c_str(), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(archive, listed.entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return kSourceUnreadable;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
  }
  zip_register_progress_callback_with_state(archive, 0.001, onProgress, nullptr, &progress);
  zip_register_cancel_callback_with_state(archive, onCancel, nullptr, &progress);
  if (zip_close(archive) != 0) {
    const zip_error_t* error = zip_get_error(archive);
    const int result = progress.stop ? kCancelled : resultOf(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS) errnum = zip_error_code_system(error);
    zip_discard(archive);
    return result;
  }
  return kSuccess;
}

// The disk prompt's kind and the control's own text.
std::pair<int32_t, std::string> diskRequest(int disk, RemovableMedium::Request request) {
  const std::string number = std::to_string(disk);
  switch (request) {
    case RemovableMedium::Request::InPlaceOfAFullOne:
      return {kPromptDiskFull, "The disk is full. Insert another disk " + number};
    case RemovableMedium::Request::InPlaceOfAReadOnlyOne:
      return {kPromptDiskReadOnly, "The disk is write-protected. Insert another disk " + number};
    case RemovableMedium::Request::ToPutItsOldOneBack:
      return {kPromptDiskAgain, "Insert disk " + number + " again to put its old archive back"};
    case RemovableMedium::Request::Next:
    case RemovableMedium::Request::IntoAnEmptyDrive:
      break;
  }
  return {kPromptDisk, "Insert disk " + number};
}

bool readable(const fs::path& file) { return std::ifstream(file, std::ios::binary).good(); }

std::string whyItFailed(const RemovableMedium::Failure& failure, uint64_t volume) {
  constexpr const char* kOneDisk = " y una carpeta no admite un segundo disco.";
  if (failure.folder && failure.errnum == EFBIG)
    return failure.place + ": la copia no cabe en los " + std::to_string(volume) + " bytes que " + kVolumeSizeVariable +
           " da a cada disco," + kOneDisk;
  std::string text = failure.place + ": " + errors::mediumError(failure.errnum).description + ".";
  if (failure.folder) text += std::string(" La copia no cabe entera en esa carpeta,") + kOneDisk;
  return text;
}

}  // namespace

void ArchiveWriter::setAction(int16_t action) {
  action_ = action;
  result_ = static_cast<int16_t>(action == kActionAdd ? run() : kBadArguments);
}

int ArchiveWriter::run() {
  keepHeapForReuse();
  oldArchivesLost_.clear();
  whyFailed_.clear();
  const std::string path = unquoted(archivePath_);
  if (path.empty()) return kBadArguments;
  std::vector<ListedFile> files = expandItemList(itemList_);
  if (files.empty()) return kNothingToDo;
  for (auto& listed : files) {
    if (const auto standIn = standIns_.find(listed.source); standIn != standIns_.end()) listed.source = standIn->second;
    if (!readable(listed.source)) return kSourceUnreadable;
  }

  if ((options_ & kSpanDisks) == 0) {
    const fs::path target = resolveNow(path);
    if (target.empty()) return kBadArguments;
    ProgressState progress{*this, files, 1.0};
    int errnum = 0;
    if (const int r = writeZip(target, files, progress, errnum)) return notWritten(r, target, errnum);
    // Told written, the archive is on its disk, and so is its name.
    return winpath::syncFileAndFolder(target) ? kSuccess : notWritten(kArchiveWriteFailed, target, errno);
  }

  // Spanned: the whole archive first goes to a staging file, then onto the
  // media one segment after the other.
  const VolumeSize volume = volumeSize();
  if (!volume.unreadable.empty()) {
    whyFailed_ = volume.unreadable;
    return kBadArguments;
  }
  StagingFolder staging;
  if (!staging) return kArchiveWriteFailed;
  const fs::path whole = staging.path() / "archive.zip";
  ProgressState progress{*this, files, 0.5};
  int errnum = 0;
  if (const int r = writeZip(whole, files, progress, errnum)) return notWritten(r, whole, errnum);
  // Disks of the size set that cannot take a record whole can make no set:
  // told before any disk is asked for.
  if (const uint64_t least = leastVolumeSize(whole); volume.bytes > 0 && volume.bytes < least) {
    whyFailed_ = std::string(kVolumeSizeVariable) + " da " + std::to_string(volume.bytes) +
                 " bytes a cada disco, y esta copia necesita discos de al menos " + std::to_string(least) + " bytes.";
    return kVolumeTooSmall;
  }
  RemovableMedium medium(
      path,
      [&](int disk, RemovableMedium::Request request, const std::string& why) {
        const auto [kind, text] = diskRequest(disk, request);
        std::string shown = text;
        std::string title = "Disk";
        events_.raise(&ArchiveEvents::DiskPrompt, kind, int32_t{0}, int32_t{disk}, int32_t{-1}, std::ref(shown),
                      std::ref(title), int32_t{0});
        // Why the disk is asked for again, after the handler's text.
        if (!why.empty()) shown += ". " + why;
        return forms::msgBox(shown, forms::vbOKCancel | forms::vbExclamation, title) == forms::vbOK;
      },
      [] {
        return forms::msgBox(kOldCopyNotKept, forms::vbOKCancel | forms::vbExclamation, kOldCopyTitle) == forms::vbOK;
      },
      keptCopies_);
  std::error_code sizeError;
  const uint64_t size = fs::file_size(whole, sizeError);
  medium.setArchiveSize(sizeError ? 0 : size);
  // Once segments are on the media the copy runs to its end: a reply no
  // longer stops it.
  const std::string name = path.substr(path.find_last_of("\\/") + 1);
  const int result = splitArchive(whole, medium, [&](uint64_t done, uint64_t total) {
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    file(name, percent);
    overall(name, 50 + percent / 2);
  });
  oldArchivesLost_ = medium.oldArchivesLost();
  if (result == kArchiveWriteFailed && !medium.failure().place.empty())
    whyFailed_ = whyItFailed(medium.failure(), volume.bytes);
  return result;
}

// A folder that takes no archive is told by its place and the system's
// reason: a job's owner reads no more than that of a night's failure.
int ArchiveWriter::notWritten(int result, const fs::path& archive, int errnum) {
  if (result == kArchiveWriteFailed) whyFailed_ = whyItFailed({archive.parent_path().string(), errnum, false}, 0);
  return result;
}

}  // namespace platform::zipctl
