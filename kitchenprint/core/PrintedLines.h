#pragma once
// The work-table rows of the open ticket whose dish lines have printed, and
// their leaving the work table, together in one transaction. On a raw port
// the printer has a line once the write of its bytes has returned, and the
// rows leave as the print goes on, every kBatchLines rows or kBatchMs,
// whichever comes first: a run that is killed in the middle of a long ticket
// repeats no more than that, and on a printer that takes its lines slowly
// no more than it took in the last kBatchMs. Each commit waits for the
// disk to sync the journal twice, the file and its folder: on a real disk
// that takes over ten milliseconds, several times that while the disk is
// busy, and a fast port takes hundreds of lines in that time
// (kotprint_bench: a long run takes about ten times as long on a real disk
// as on a RAM disk, nearly all of it in the commits). A commit for every
// row would make a long ticket many times slower still. A system printer
// prints its document only when it is handed over, so its rows wait for
// that.
#include <vector>

#include "kitchenprint/core/Host.h"
#include "platform/jet/Database.h"

namespace kitchenprint {

class PrintedLines {
 public:
  static constexpr size_t kBatchLines = 32;
  static constexpr double kBatchMs = 100;

  PrintedLines(platform::jet::Database& transi, Host& host) : transi_(transi), host_(host) {}

  // `number`: the row's Nº registro.
  void add(platform::jet::Value number);
  bool empty() const { return numbers_.empty(); }
  // Whether the rows printed so far have waited long enough, by count or by
  // time, to leave now.
  bool due() const;
  // The rows leave the work table; a row already gone is reported. On
  // failure they are all still listed.
  bool remove(platform::errors::RunTimeError& error);
  // They did not reach the printer after all: they stay in the work table.
  void forget() { numbers_.clear(); }

 private:
  platform::jet::Database& transi_;
  Host& host_;
  std::vector<platform::jet::Value> numbers_;
  double firstAt_ = 0;  // when the first of them printed (monotonic ms)
};

}  // namespace kitchenprint
