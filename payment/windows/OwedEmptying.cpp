#include "payment/windows/OwedEmptying.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/OwnEvents.h"
#include "payment/core/RegisterHelp.h"
#include "platform/forms/Wait.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace {

// The client raises what it read every 50 ms while nothing waits.
constexpr int kSliceMs = 50;
constexpr const char* kOwes = "OwesEmptying";

std::string countName(const DadesGlobals& DG, std::uint8_t i) {
  return std::string(i < DG.NumeroMonedes() ? "OwedC" : "OwedN") + std::to_string(DG.Denoms(i));
}

}  // namespace

OwedEmptying::OwedEmptying(DadesGlobals& DG, std::function<bool()> idle) : DG_(DG), idle_(std::move(idle)) {
  using W = tw::_TWarden;
  // ValueToCashBox is also the name of a method.
  using ValueEvent = void (W::*)(std::int32_t, std::int32_t, std::uint8_t);
  watch_ = {
      QObject::connect(DG_.TW, &W::StateChange, [this](std::uint8_t state, std::uint8_t) { stateChanged(state); }),
      // The machine reports its rest ahead of the end of the operation it
      // left: the last of them finds nothing queued.
      QObject::connect(DG_.TW, &W::Disabled,
                       [this](std::int32_t, const std::string& text, std::int32_t, std::int32_t, std::uint8_t,
                              std::uint8_t operation) {
                         if (operation == 0 && notDecodedWord(text)) frameLost();
                         sendAtRest();
                       }),
      QObject::connect(DG_.TW, static_cast<ValueEvent>(&W::ValueToCashBox),
                       [this](std::int32_t, std::int32_t, std::uint8_t) { pieceToCashBox(); }),
  };
  DG_.owedEmptying = this;
}

OwedEmptying::~OwedEmptying() {
  watch_.release();
  if (DG_.owedEmptying == this) DG_.owedEmptying = nullptr;
}

void OwedEmptying::owe() {
  std::vector<std::int16_t> counts;
  for (std::uint8_t i = 0; i < DG_.NumeroDenominacions(); ++i) counts.push_back(DG_.CashBox(i));
  counts_ = std::move(counts);
  watched_ = true;
  moved_ = false;
  readThrough_ = DG_.cashBoxReadThrough();
  save();
}

void OwedEmptying::emptied(bool coins, bool notes) {
  if (!counts_) return;
  for (std::uint8_t i = 0; i < counts_->size(); ++i)
    if (i < DG_.NumeroMonedes() ? coins : notes) (*counts_)[i] = 0;
  if (std::all_of(counts_->begin(), counts_->end(), [](std::int16_t n) { return n == 0; })) return forget();
  save();
}

void OwedEmptying::linkStarted() {
  watched_ = false;
  moved_ = false;
  counts_.reset();
  RegisterHelp settings;
  if (!settings.OpenKey(kLumoKey)) return;
  if (settings.ReadValueDW(kOwes, 0) == 1) {
    std::vector<std::int16_t> counts;
    for (std::uint8_t i = 0; i < DG_.NumeroDenominacions(); ++i)
      counts.push_back(
          std::int16_t(std::clamp<std::int32_t>(settings.ReadValueDW(countName(DG_, i), 0), 0, INT16_MAX)));
    counts_ = std::move(counts);
  }
  settings.CloseKey();
}

void OwedEmptying::settle() {
  if (!counts_) return;
  // The one sent between calls ends within its own reply wait.
  while (sending_) platform::forms::waitForMessages(kSliceMs);
  if (!counts_) return;
  tw::_TWarden& TW = *DG_.TW;
  DG_.RefrescaCashBox();
  if (!DG_.cashBoxRead()) return;
  if ((watched_ && moved_) || !countsTold()) return forget();
  // From this read on, the link tells whether a piece moved.
  watched_ = true;
  moved_ = false;
  readThrough_ = DG_.cashBoxReadThrough();
  if (TW.State() == wire::kStateAtRest && TW.EmptyCashBox(tw::VXCB_All)) {
    forget();
    DG_.RefrescaCashBox();
  }
}

void OwedEmptying::stateChanged(std::uint8_t state) {
  if (state == wire::kStateOff) watched_ = false;
  if (state == wire::kStateAtRest) sendAtRest();
}

void OwedEmptying::pieceToCashBox() {
  if (counts_ && watched_ && DG_.TW->eventsRaised() > readThrough_) moved_ = true;
}

void OwedEmptying::frameLost() {
  // The client raises it as it reads the frame, counted among no events:
  // it came after the counts were read if they were owed by then.
  if (counts_ && watched_) moved_ = true;
}

bool OwedEmptying::mayEmpty() const {
  const tw::_TWarden& TW = *DG_.TW;
  return counts_ && watched_ && !moved_ && !sending_ && idle_() && TW.State() == wire::kStateAtRest &&
         !TW.eventsQueued();
}

void OwedEmptying::sendAtRest() {
  // The rest may reach a slow link after another till's sale has begun
  // behind it and put a piece in a cash box. The machine answers a question
  // after everything it reported before: the emptying goes only once that
  // answer, with all that came before it raised, still finds the machine
  // at rest and no piece moved.
  if (mayEmpty() && DG_.TW->sendUnawaited(tw::_TWarden::Unawaited::State, [this](tw::_TWarden::UnawaitedEnd end) {
        sending_ = false;
        if (end == tw::_TWarden::UnawaitedEnd::Accepted) emptyAtRest();
      }))
    sending_ = true;
}

void OwedEmptying::emptyAtRest() {
  if (mayEmpty() &&
      DG_.TW->sendUnawaited(tw::_TWarden::Unawaited::EmptyCashBoxes, [this](tw::_TWarden::UnawaitedEnd end) {
        sending_ = false;
        if (end != tw::_TWarden::UnawaitedEnd::Accepted) return;
        forget();
        DG_.levelsMoved();
      }))
    sending_ = true;
}

bool OwedEmptying::countsTold() const {
  for (std::uint8_t i = 0; i < DG_.NumeroDenominacions(); ++i)
    if (i >= counts_->size() || (*counts_)[i] != DG_.CashBox(i)) return false;
  return counts_->size() == DG_.NumeroDenominacions();
}

void OwedEmptying::forget() {
  counts_.reset();
  save();
}

void OwedEmptying::save() const {
  RegisterHelp settings;
  if (!settings.OpenKey(kLumoKey)) return;
  settings.WriteValueDW(kOwes, counts_ ? 1 : 0);
  if (counts_)
    for (std::uint8_t i = 0; i < DG_.NumeroDenominacions() && i < counts_->size(); ++i)
      settings.WriteValueDW(countName(DG_, i), (*counts_)[i]);
  settings.CloseKey();
}

}  // namespace lumo
