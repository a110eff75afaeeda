/*
 * Relays an archive control's status events to an overall bar and a per-file bar, and its disk
 * prompts to a callback; start sets the control's status flags and resets the bars.
 */
#include "maintenance/app/ArchiveProgress.h"

#include <QCoreApplication>

#include "platform/zipctl/ArchiveControls.h"

namespace maintenance {

namespace {

void show(platform::zipctl::ProgressBar* bar, const std::string& text, int32_t percent, int32_t& reply) {
  if (bar) {
    bar->StatusText(text);
    bar->StatusPercent(percent);
  }
  // Set even without a bar, so the caller gets 0 either way.
  reply = 0;
  // Lets the bars repaint during a long operation; other pending events run here too, so handlers
  // may re-enter.
  QCoreApplication::processEvents();
}

}  // namespace

void ArchiveProgress::start(platform::automation::Dispatch& control) {
  namespace zc = platform::zipctl;
  zc::putById(control, zc::ArchiveWriter::kIdMajorStatusFlag, true);
  // Without a per-file bar this flag is left untouched.
  if (minor_) zc::putById(control, zc::ArchiveWriter::kIdMinorStatusFlag, true);
  for (auto* bar : {major_, minor_})
    if (bar) bar->reset();
}

void ArchiveProgress::clearOverall() {
  major_->StatusText({});
  major_->StatusPercent(0);
}

void ArchiveProgress::OverallStatus(const std::string& text, int32_t percent, int32_t& reply) {
  show(major_, text, percent, reply);
}

void ArchiveProgress::FileStatus(const std::string& text, int32_t percent, int32_t& reply) {
  show(minor_, text, percent, reply);
}

void ArchiveProgress::DiskPrompt(int32_t kind, int32_t, int32_t disk, int32_t disks, std::string& text,
                                 std::string& title, int32_t) {
  // With no callback set, text and title stay as the caller passed them.
  if (prompt_) prompt_(kind, disk, disks, text, title);
}

}  // namespace maintenance
