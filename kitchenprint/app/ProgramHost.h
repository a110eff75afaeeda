#pragma once
// The kitchen programs' host: message boxes through platform/forms, titled
// with the program's name; every message and report also on standard error,
// reports on the debug output; the system's wait; the decimal separator of
// the regional settings; SIGTERM as the request to end.
#include <string>

#include "kitchenprint/core/Host.h"

namespace kitchenprint {

class ProgramHost : public Host {
 public:
  explicit ProgramHost(std::string programName) : programName_(std::move(programName)) {}

  // With no display and no unattended answers nobody closes the box: it
  // answers by itself and false comes back.
  bool showMessage(std::string_view text) override;
  void report(std::string_view text) override;
  void sleep(int milliseconds) override;
  char decimalSeparator() const override;
  void holdOffEnd() override;
  void letEndThrough() override;
  bool endRequested() const override;

 private:
  std::string programName_;
};

}  // namespace kitchenprint
