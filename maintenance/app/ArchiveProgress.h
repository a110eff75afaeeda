#pragma once
// What every maintenance window does with an archive control's status
// events: text and percentage to the overall and the per-file bar, reply 0,
// then the window processes pending messages so the bars repaint. The disk
// prompt goes to the window's own handler, when it has one.
#include <functional>

#include "platform/automation/Dispatch.h"

#include "platform/zipctl/ArchiveEvents.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

class ArchiveProgress : public platform::zipctl::ArchiveEvents {
 public:
  using Prompt = std::function<void(int32_t kind, int32_t disk, int32_t disks, std::string& text, std::string& title)>;

  ArchiveProgress(platform::zipctl::ProgressBar* major, platform::zipctl::ProgressBar* minor, Prompt prompt = {})
      : major_(major), minor_(minor), prompt_(std::move(prompt)) {}

  // What every run does before its action: the control's status flags True
  // (the per-file one when there is a per-file bar), the bars reset.
  void start(platform::automation::Dispatch& control);
  // The overall bar's text and percentage cleared again, right before the action.
  void clearOverall();

  void OverallStatus(const std::string& text, int32_t percent, int32_t& reply) override;
  void FileStatus(const std::string& text, int32_t percent, int32_t& reply) override;
  void DiskPrompt(int32_t kind, int32_t reserved, int32_t disk, int32_t disks, std::string& text, std::string& title,
                  int32_t reservedOut) override;

 private:
  platform::zipctl::ProgressBar* major_;
  platform::zipctl::ProgressBar* minor_;
  Prompt prompt_;
};

}  // namespace maintenance
