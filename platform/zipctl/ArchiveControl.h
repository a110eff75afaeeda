#pragma once
// What the zip and unzip controls share: the two status flags, the events
// and the action's result.
#include <cstdint>
#include <string>

#include "platform/automation/ConnectionPoint.h"
#include "platform/zipctl/ArchiveEvents.h"

namespace platform::zipctl {

class ArchiveControl {
 public:
  bool MajorStatusFlag() const { return majorStatus_; }
  void setMajorStatusFlag(bool on) { majorStatus_ = on; }
  bool MinorStatusFlag() const { return minorStatus_; }
  void setMinorStatusFlag(bool on) { minorStatus_ = on; }
  int16_t Action() const { return action_; }
  int16_t Result() const { return result_; }
  // After an action that failed: what failed and why, as a box says it
  // after the result code ("/media/usb0: Permiso denegado."); empty when the
  // control knows no more than its result.
  const std::string& WhyFailed() const { return whyFailed_; }

  platform::automation::ConnectionPoint<ArchiveEvents>& Events() { return events_; }

  // The status events of a running action, raised when their flag is on;
  // false when a handler replied that the action should stop.
  bool overall(const std::string& text, int percent);
  bool file(const std::string& text, int percent);

 protected:
  int16_t action_ = 0;
  int16_t result_ = 0;
  std::string whyFailed_;
  platform::automation::ConnectionPoint<ArchiveEvents> events_;

 private:
  bool majorStatus_ = false;
  bool minorStatus_ = false;
};

// The text without one pair of surrounding double quotes.
std::string unquoted(const std::string& text);

}  // namespace platform::zipctl
