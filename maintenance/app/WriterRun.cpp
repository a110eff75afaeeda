/*
 * Runs the archive writer control once with the settings of a WriterRun and returns its result
 * code together with the writer, so that callers can still ask why it failed.
 */
#include "maintenance/app/WriterRun.h"

#include "platform/zipctl/ArchiveControls.h"

namespace maintenance {

namespace zc = platform::zipctl;

WriterResult runWriter(const WriterRun& run, const CommittedCopies& databases) {
  auto writer = std::make_shared<zc::ArchiveWriter>();
  writer->setStandIns(databases.standIns());
  writer->setKeptCopiesFolder(run.keptCopies);
  ArchiveProgress progress(run.major, run.minor, run.prompt);
  writer->Events().advise(&progress);
  const auto zip = zc::makeArchiveWriterObject(writer);
  progress.start(*zip);
  zc::putById(*zip, zc::ArchiveWriter::kIdArchivePath, run.archivePath);
  zc::putById(*zip, zc::ArchiveWriter::kIdOptions, run.options);
  zc::putById(*zip, zc::ArchiveWriter::kIdItemList, run.itemList);
  progress.clearOverall();
  zc::putById(*zip, zc::ArchiveWriter::kIdAction, zc::ArchiveWriter::kActionAdd);
  writer->Events().unadvise(&progress);
  return {static_cast<int>(zc::getById(*zip, zc::ArchiveWriter::kIdResult).toLong()), writer};
}

}  // namespace maintenance
