/*
 * Walks a tree of choices by running the play function from its start once for each prefix of way
 * indexes. A pick past the prefix throws the state hash and the number of ways; walk catches it,
 * extends the prefix by each way in turn and sums the counts. The play function must therefore
 * behave the same whenever it is given the same prefix.
 */
#include "payment/screens/tests/ModelSearch.h"

namespace lumo::model {

namespace {

// How a replay stops at the first choice beyond its prefix.
struct Branch {
  std::uint64_t state;
  int ways;
};
struct Failed {
  std::string why;
};

constexpr std::size_t kFailuresKept = 5;

}  // namespace

int Choices::pick(std::span<const char* const> ways) {
  // A forced step uses no prefix entry and leaves no trail line.
  if (ways.size() == 1) return 0;
  if (at_ == prefix_.size() && first_) {
    trail_.push_back(ways[0]);
    return 0;
  }
  if (at_ == prefix_.size()) {
    // The choice itself is part of the state: its ways name it.
    Hash state;
    for (const char* way : ways) state << way;
    state_(state);
    throw Branch{state.value(), int(ways.size())};
  }
  const int way = prefix_[at_++];
  trail_.push_back(ways[way]);
  return way;
}

void Choices::fail(const std::string& why) { throw Failed{why}; }

// The shortest run of each fault, for the first few faults.
void Search::keep(Failure failure) {
  for (Failure& kept : failures_) {
    if (kept.why != failure.why) continue;
    // Length here is characters of the joined names, not the number of choices.
    if (failure.trail.size() < kept.trail.size()) kept = std::move(failure);
    return;
  }
  if (failures_.size() < kFailuresKept) failures_.push_back(std::move(failure));
}

void Search::run() {
  std::vector<int> prefix;
  const Counts all = walk(prefix);
  runs_ = all.runs;
  failedRuns_ = all.failed;
  cutRuns_ = all.cut;
}

std::optional<Failure> Search::replay(const std::vector<int>& prefix) {
  Choices choices(prefix);
  choices.first_ = true;
  try {
    play_(choices);
    return std::nullopt;
  } catch (const Failed& failed) {
    std::string trail;
    for (const char* way : choices.trail_) trail += std::string("\n  ") + way;
    return Failure{failed.why, trail, prefix};
  }
}

Search::Counts Search::walk(std::vector<int>& prefix) {
  Choices choices(prefix);
  try {
    play_(choices);
    return {1, 0, 0};
  } catch (const Failed& failed) {
    std::string trail;
    // The run has already unwound here, so the names picked must outlive it, as string literals
    // do.
    for (const char* way : choices.trail_) trail += std::string("\n  ") + way;
    keep({failed.why, trail, prefix});
    return {1, 1, 0};
  } catch (const Branch& branch) {
    if (const auto seen = done_.find(branch.state); seen != done_.end()) return seen->second;
    Counts counts;
    if (prefix.size() >= maxDepth_ || done_.size() >= maxStates_) {
      counts = {1, 0, 1};
    } else {
      for (int way = 0; way < branch.ways; ++way) {
        prefix.push_back(way);
        const Counts below = walk(prefix);
        prefix.pop_back();
        counts.runs += below.runs;
        counts.failed += below.failed;
        counts.cut += below.cut;
      }
    }
    // Stored only after its whole subtree, so maxStates_ is compared with finished states. Three
    // ways ending in two passes and one failure store {3, 1, 0}.
    done_.emplace(branch.state, counts);
    return counts;
  }
}

}  // namespace lumo::model
