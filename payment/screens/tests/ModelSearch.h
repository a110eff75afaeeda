#pragma once
// A depth-first search over every choice a run of a model meets, as a
// model checker walks one. A run is a function that asks its `Choices` at
// each point where the world may go more than one way; the search replays
// it once per way (so nothing in the run needs to be copyable) and counts
// every distinct run once: at each choice the run hands over a hash of
// everything its rest depends on, and a state met again is not walked
// again, its runs counted from the first walk.
//
// A run fails by calling `fail`: for each of the first few faults the
// search keeps its shortest run, the ways it picked and their names.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace lumo::model {

// FNV-1a over the values fed in: the hash of a run's state.
class Hash {
 public:
  template <typename T>
  Hash& operator<<(const T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) value_ = (value_ ^ bytes[i]) * 1099511628211ull;
    return *this;
  }
  Hash& operator<<(const char* text) {
    for (; *text; ++text) *this << *text;
    return *this << '\0';
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

class Choices {
 public:
  // What the run's rest depends on, hashed: the search joins the runs that
  // meet the same state at the same choice.
  void stateOf(std::function<void(Hash&)> state) { state_ = std::move(state); }
  // One of `ways`, named in the trail.
  int pick(std::span<const char* const> ways);
  int pick(std::initializer_list<const char*> ways) { return pick(std::span(ways.begin(), ways.size())); }
  // Ends the run as failed.
  [[noreturn]] void fail(const std::string& why);

 private:
  friend class Search;
  explicit Choices(const std::vector<int>& prefix) : prefix_(prefix) {}
  const std::vector<int>& prefix_;
  bool first_ = false;  // beyond the prefix, the first way (a replay)
  std::function<void(Hash&)> state_;
  std::size_t at_ = 0;
  std::vector<const char*> trail_;  // the ways picked
};

struct Failure {
  std::string why;
  std::string trail;
  std::vector<int> ways;  // for `replay`
};

class Search {
 public:
  // Plays every run of `play`, stopping short of a subtree deeper than
  // `maxDepth` choices or of any new state past `maxStates` (counted as cut).
  Search(std::function<void(Choices&)> play, std::size_t maxDepth, std::size_t maxStates)
      : play_(std::move(play)), maxDepth_(maxDepth), maxStates_(maxStates) {}
  void run();
  // Plays the one run that the ways `prefix` pick (then the first way of
  // each choice): its failure, if any.
  std::optional<Failure> replay(const std::vector<int>& prefix);

  std::uint64_t runs() const { return runs_; }
  std::uint64_t states() const { return done_.size(); }
  std::uint64_t failedRuns() const { return failedRuns_; }
  std::uint64_t cutRuns() const { return cutRuns_; }
  const std::vector<Failure>& failures() const { return failures_; }

 private:
  struct Counts {
    std::uint64_t runs = 0, failed = 0, cut = 0;
  };
  Counts walk(std::vector<int>& prefix);
  void keep(Failure failure);

  std::function<void(Choices&)> play_;
  std::size_t maxDepth_;
  std::size_t maxStates_;
  std::unordered_map<std::uint64_t, Counts> done_;
  std::vector<Failure> failures_;
  std::uint64_t runs_ = 0, failedRuns_ = 0, cutRuns_ = 0;
};

}  // namespace lumo::model
