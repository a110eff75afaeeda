#pragma once
// The local copy of the machine's 22 properties. Reads never ask the
// machine; a snapshot (the StartUp reply or a pushed 66) overwrites every
// property whose field is usable and leaves the others as they were.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/Codes.h"

namespace tw {

class PropertyMirror {
 public:
  PropertyMirror() { InicialitzarPropietats(); }

  // Every property 0 / False.
  void InicialitzarPropietats();

  // `snapshot` is split at "|": piece 0 is ignored, pieces 1..22 are the
  // properties 0..21. A missing, non-numeric or out-of-range piece leaves its
  // property unchanged; pieces after 22 are ignored.
  void CarregarPropietats(std::string_view snapshot);

  // The value of a property; Booleans read 1 for True and 0 for False.
  std::int32_t get(wire::PropertyId id) const { return values_[id]; }
  void store(wire::PropertyId id, std::int32_t value) { values_[id] = value; }

  static bool isBoolean(wire::PropertyId id);
  // The value as a put writes it on the wire: "1"/"0" or decimal.
  static std::string wireValue(wire::PropertyId id, std::int32_t value);

 private:
  std::array<std::int32_t, wire::kPropertyCount> values_{};
};

}  // namespace tw
