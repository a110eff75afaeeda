#pragma once
// The report list a decoder writes into: one line per entry. The window's
// list box is one; tests, the fuzz target and the benchmark keep the lines
// in memory.
#include <string>
#include <string_view>
#include <vector>

namespace logscope {

class ReportList {
 public:
  virtual ~ReportList() = default;
  virtual void Clear() = 0;
  virtual int ListCount() const = 0;
  // Appends the line and makes it the current one, so the list scrolls to it.
  virtual void appendCurrent(std::string_view line) = 0;
};

// The report writer every decoder uses.
inline void EscriuLinia(ReportList& ctrl, std::string_view line) { ctrl.appendCurrent(line); }

class MemoryReport : public ReportList {
 public:
  void Clear() override { lines.clear(); }
  int ListCount() const override { return static_cast<int>(lines.size()); }
  void appendCurrent(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace logscope
