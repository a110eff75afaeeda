/*
 * Decodes property snapshots into the array of current values and formats single values for
 * sending. Each property has one kind of reading, looked up by readingOf. That choice steers both
 * the parsing in CarregarPropietats and the Boolean test behind wireValue, so changing a case
 * there affects both directions.
 */
#include "cashclient/core/PropertyMirror.h"

#include "wire/FieldValues.h"
#include "wire/FrameReader.h"

namespace tw {

namespace {

using namespace wire;

// How a snapshot field is read: a field read narrower than the property is
// (NLPStartValue as 16 bits, PayoutInterval as a byte) is what the machine sends.
enum class Reading { Byte, Int16, Int32, Boolean };

Reading readingOf(PropertyId id) {
  switch (id) {
    case P_BCMinValue:
    case P_LightTime:
    case P_MaxPayout:
      return Reading::Int32;
    case P_NLPStartValue:
    case P_DeviceType:
      return Reading::Int16;
    case P_CancelLowLevel:
    case P_CancelValueEvents:
    case P_CoinCashBoxDetect:
    case P_DisableAutoText:
    case P_LogDisable:
    case P_NLPAutoProtect:
    case P_NoteLevelProtection:
    case P_RejectIfClosed:
      return Reading::Boolean;
    default:
      return Reading::Byte;
  }
}

std::optional<std::int32_t> readPiece(PropertyId id, const std::string& piece) {
  switch (readingOf(id)) {
    case Reading::Boolean:
      // Only the exact text "0" is False. An empty piece or "00" reads as True, so a Boolean never
      // keeps its old value once its piece is present.
      return piece == "0" ? 0 : 1;
    case Reading::Int32:
      return strictInt32(piece);
    case Reading::Int16:
      if (auto v = strictInt16(piece)) return *v;
      return std::nullopt;
    case Reading::Byte:
      if (auto v = strictByte(piece)) return *v;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void PropertyMirror::InicialitzarPropietats() { values_.fill(0); }

void PropertyMirror::CarregarPropietats(std::string_view snapshot) {
  const auto pieces = splitBody(snapshot);
  for (int id = 0; id < kPropertyCount; ++id) {
    const auto index = static_cast<std::size_t>(id) + 1;
    // Pieces follow property order, so the first missing one means the rest are missing too.
    if (index >= pieces.size()) break;
    const auto property = static_cast<PropertyId>(id);
    if (const auto value = readPiece(property, pieces[index])) values_[property] = *value;
  }
}

bool PropertyMirror::isBoolean(PropertyId id) { return readingOf(id) == Reading::Boolean; }

std::string PropertyMirror::wireValue(PropertyId id, std::int32_t value) {
  // A Boolean held as any nonzero number, such as 5, goes out as "1".
  return isBoolean(id) ? flag(value != 0) : number(value);
}

}  // namespace tw
