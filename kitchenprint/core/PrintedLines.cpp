/*
 * Collects the numbers of printed rows and deletes them from the work table as a batch. add() only
 * lists a number and due() only answers, so rows leave when the caller acts on that answer and
 * calls remove().
 */
#include "kitchenprint/core/PrintedLines.h"

#include "platform/clock/Clock.h"

namespace kitchenprint {

namespace {
constexpr const char* kDeleteWorkLine = "DELETE FROM TransiComancenpre WHERE [Nº registro]=?";
}  // namespace

void PrintedLines::add(platform::jet::Value number) {
  // The clock starts with the first row of a batch, so due() measures the oldest row's wait.
  if (numbers_.empty()) firstAt_ = platform::clock::monotonicMs();
  numbers_.push_back(std::move(number));
}

bool PrintedLines::due() const {
  return numbers_.size() >= kBatchLines || (!numbers_.empty() && platform::clock::monotonicMs() - firstAt_ >= kBatchMs);
}

bool PrintedLines::remove(platform::errors::RunTimeError& error) {
  if (numbers_.empty()) return true;
  if (!transi_.beginTrans(error)) return false;
  for (const auto& number : numbers_) {
    int removed = 0;
    if (!transi_.execute(kDeleteWorkLine, {number}, error, &removed)) {
      platform::errors::RunTimeError ignored;
      transi_.rollback(ignored);
      return false;
    }
    if (removed == 0) host_.report("La línea " + number.textOr("?") + " ya no estaba en la tabla de trabajo");
  }
  if (!transi_.commitTrans(error)) return false;
  numbers_.clear();
  return true;
}

}  // namespace kitchenprint
