#pragma once
// A small automation class for the tests: a running total with the result
// convention of the machine classes (Boolean result, ErrorCode as a Byte,
// in/out outputs written only on success), an output (Greet's Greeting),
// optional parameters, an
// enumeration, and events raised during a call and later from a timer.
#include <QTimer>
#include <cstdint>
#include <string>

#include "platform/automation/ConnectionPoint.h"

namespace automation_sample {

enum TillMode : int32_t { TM_Off = 0, TM_On = 1, TM_All = 5 };

class SampleTillEvents {
 public:
  virtual ~SampleTillEvents() = default;
  virtual void Rang(int32_t, const std::string&) {}
  virtual void Totalled(int32_t) {}
};

class SampleTill {
 public:
  SampleTill();

  int32_t Total() const { return total_; }
  void Total(const int32_t& value) { total_ = value; }
  TillMode Mode() const { return mode_; }
  void Mode(TillMode mode) { mode_ = mode; }
  // The stored code as a Byte: a code above 255 raises overflow.
  uint8_t ErrorCode() const;
  std::string ErrorDescription() const { return description_; }

  // Adds Value Times times. A negative Value fails with error 39; on success
  // NewTotal gets the total and Totalled is raised.
  bool Add(int32_t Value, int32_t& NewTotal, uint8_t Times = 1);
  bool Greet(const std::string& Name, std::string& Greeting, bool Loud = false);
  void SetError(int32_t Code, const std::string& Description);
  // Raises Rang(1) at once and the rest, up to Count, every IntervalMs; a
  // negative Count is a fault of the caller that the class does not handle.
  void Ring(int32_t Count, int32_t IntervalMs);

  platform::automation::ConnectionPoint<SampleTillEvents>& Events() { return events_; }

 private:
  int32_t total_ = 0;
  TillMode mode_ = TM_Off;
  int32_t code_ = 0;
  std::string description_;
  int32_t rung_ = 0;
  int32_t ringCount_ = 0;
  QTimer ringTimer_;
  platform::automation::ConnectionPoint<SampleTillEvents> events_;
};

}  // namespace automation_sample
