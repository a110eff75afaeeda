/*
 * Raises the two progress events for a running action and turns the handlers' reply into go on
 * (true) or stop (false).
 */
#include "platform/zipctl/ArchiveControl.h"

#include <functional>

namespace platform::zipctl {

bool ArchiveControl::overall(const std::string& text, int percent) {
  if (!majorStatus_) return true;
  // Starts at 0, so an event that nobody answers lets the action continue.
  int32_t reply = 0;
  events_.raise(&ArchiveEvents::OverallStatus, text, int32_t{percent}, std::ref(reply));
  return reply == 0;
}

bool ArchiveControl::file(const std::string& text, int percent) {
  if (!minorStatus_) return true;
  int32_t reply = 0;
  events_.raise(&ArchiveEvents::FileStatus, text, int32_t{percent}, std::ref(reply));
  return reply == 0;
}

std::string unquoted(const std::string& text) {
  // The size check keeps a lone quote from counting as both ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace platform::zipctl
