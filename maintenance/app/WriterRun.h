#pragma once
// One run of the zip control as BACKUP, NightSave and SalesDump make it: the
// databases go in as their committed copies, the status events move the
// window's bars (and the disk prompt gets the window's texts), then the
// archive path, the option word, the item list and the add action, in the
// order the control expects them.
#include <memory>
#include <string>

#include "maintenance/app/ArchiveProgress.h"
#include "maintenance/app/CommittedCopies.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

struct WriterRun {
  std::string archivePath;
  int32_t options = 0;
  std::string itemList;
  platform::zipctl::ProgressBar* major = nullptr;
  platform::zipctl::ProgressBar* minor = nullptr;  // none: the per-file status is not asked for
  ArchiveProgress::Prompt prompt = {};
  // Where a spanned copy keeps the old archives it replaces (ArchiveWriter).
  std::filesystem::path keptCopies = {};
};

struct WriterResult {
  int result = 0;  // the control's result code
  // The control after its action: what it says of a copy that failed.
  std::shared_ptr<platform::zipctl::ArchiveWriter> writer;
};

WriterResult runWriter(const WriterRun& run, const CommittedCopies& databases);

}  // namespace maintenance
