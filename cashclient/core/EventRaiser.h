/*
 * Separates the engine from whatever publishes its events. Calls arrive by two routes:
 * DespatxarEvents raises the queued kinds once no reply wait runs, while FrameDecoder calls a few
 * members straight from decoding.
 */
#pragma once
// The machine's events as the engine raises them, one member per event.
#include <cstdint>
#include <string>

namespace tw {

class EventRaiser {
 public:
  virtual ~EventRaiser() = default;
  // Comes by both routes: from a queued machine event, or at once for a frame that failed to
  // decode, then with both values and the operation 0.
  virtual void raiseDisabled(std::int32_t errorCode, const std::string& errorDescription, std::int32_t currentValue,
                             std::int32_t targetValue, std::uint8_t state, std::uint8_t operation) = 0;
  virtual void raiseWarning(std::int32_t code, const std::string& description) = 0;
  virtual void raiseLowLevel(const std::string& valuesInfo, const std::string& levelsInfo) = 0;
  // Called during decoding, so it can overtake events still queued and can run inside a reply
  // wait.
  virtual void raiseProtectedValueNote(std::int32_t value, std::int32_t payoutNeeds, std::int32_t totalChange,
                                       std::uint8_t operation) = 0;
  virtual void raiseValueIN(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) = 0;
  virtual void raiseValueOUT(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) = 0;
  virtual void raiseValueToCashBox(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) = 0;
  virtual void raiseProcessInterrupted(std::uint8_t state, std::int32_t value, std::int32_t target,
                                       std::uint8_t operation) = 0;
  virtual void raiseMaxCoinsWarning(const std::string& valuesInfo, const std::string& numberInfo) = 0;
  // Both states were fixed when the frame was decoded; the engine's State may have moved on since.
  virtual void raiseStateChange(std::uint8_t currentState, std::uint8_t oldState) = 0;
  virtual void raisePropertiesChangedRemotely() = 0;
  virtual void raiseNoteHeldInBezel(bool notePresent) = 0;
  virtual void raiseBarCodeRead(const std::string& code) = 0;
  virtual void raiseBarCodeStored(const std::string& code) = 0;
};

}  // namespace tw
