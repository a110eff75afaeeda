/*
 * Keeps a running total and reports changes through its connection point, either inside the call
 * or later from a Qt timer. Ring raises the first event and starts the timer, whose handler counts
 * on from there.
 */
#include "platform/automation/tests/sample/SampleTill.h"

#include <stdexcept>

#include "platform/automation/Variant.h"

namespace automation_sample {

SampleTill::SampleTill() {
  QObject::connect(&ringTimer_, &QTimer::timeout, [this] {
    ++rung_;
    // Stopped before the event is raised, so a sink that calls Ring again from its handler keeps
    // the timer it started. With a count of 3, the ticks raise 2 and 3.
    if (rung_ >= ringCount_) ringTimer_.stop();
    events_.raise(&SampleTillEvents::Rang, rung_, std::string("ring ") + std::to_string(rung_));
  });
}

uint8_t SampleTill::ErrorCode() const { return platform::automation::Variant(code_).toByte(); }

bool SampleTill::Add(int32_t Value, int32_t& NewTotal, uint8_t Times) {
  // Refused before NewTotal is touched, so the caller's value stays.
  if (Value < 0) {
    SetError(39, "Invalid Value");
    return false;
  }
  SetError(0, "");
  total_ += Value * Times;
  NewTotal = total_;
  events_.raise(&SampleTillEvents::Totalled, total_);
  return true;
}

bool SampleTill::Greet(const std::string& Name, std::string& Greeting, bool Loud) {
  Greeting = (Loud ? "HOLA " : "Hola ") + Name;
  return true;
}

void SampleTill::SetError(int32_t Code, const std::string& Description) {
  code_ = Code;
  description_ = Description;
}

void SampleTill::Ring(int32_t Count, int32_t IntervalMs) {
  if (Count < 0) throw std::invalid_argument("a negative count");
  ringTimer_.stop();
  rung_ = 1;
  ringCount_ = Count;
  events_.raise(&SampleTillEvents::Rang, rung_, std::string("ring 1"));
  if (Count > 1) ringTimer_.start(IntervalMs);
}

}  // namespace automation_sample
