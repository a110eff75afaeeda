#pragma once
// Keep-change selection of a blind closing by value: which pieces to move to
// the cash box so that `keep` stays in the change stock, as the two lists of
// EmptyDeviceSpecific (the denominations, and per denomination the pieces to
// keep). The amount to move is rounded down to a multiple of the smallest
// usable denomination; a depth-first search, largest denomination first and
// greatest count first, looks for pieces worth exactly that, then once more
// for one unit more. Only accepted denominations (state 0) are moved.
//
// The search remembers the (denomination, amount) pairs that led nowhere, so
// a large stock cannot stall the point of sale; the pieces it chooses are
// those of the plain search.
#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

class DadesGlobals;

struct ChangeStock {
  std::vector<std::int32_t> denoms;  // smallest coin first, as the data model orders them
  std::vector<std::int16_t> actuals;
  std::vector<bool> accepted;
};

struct KeepChange {
  bool found = false;
  std::string denoms;  // "10,20,50"; empty: nothing to move
  std::string keep;    // "2,0,1"
};

KeepChange selectKeepChange(const ChangeStock& stock, std::int32_t keep);

// Refreshes the current levels, then selects over the data model.
KeepChange PreparaBuidat(DadesGlobals& DG, std::int32_t keep);

}  // namespace lumo
