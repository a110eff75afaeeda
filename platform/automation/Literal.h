#pragma once
// Values and events written the way a script shows them: numbers in
// decimal, True/False, Empty, Object, texts in double quotes with a doubled
// quote for a quote (line breaks as " & vbCrLf & ", " & vbLf & " and
// " & vbCr & ", so one value stays on one line); an event as
// Name(arg, arg, ...).
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

std::string literal(const Variant& value);
std::string eventText(const EventInfo& event, const std::vector<Variant>& args);

// A late-bound sink that keeps every event it gets as its eventText.
class EventRecorder : public EventSink {
 public:
  void onEvent(const EventInfo& event, const std::vector<Variant>& args) override {
    events.push_back(eventText(event, args));
  }
  std::vector<std::string> events;
};

}  // namespace platform::automation
