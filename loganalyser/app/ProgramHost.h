#pragma once
// What the decoders get from the program: the mode of the analyser, the
// machine's registry, the message box, the text editor and the timing files.
#include "loganalyser/analyser/AnalysisHost.h"

namespace logscope {

// The registry string value SOFTWARE\<key>\<name> of the machine, or `def`
// when the key or the value is missing or cannot be read.
std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def);

class ProgramHost : public AnalysisHost {
 public:
  explicit ProgramHost(const bool& fullMode) : fullMode_(fullMode) {}
  bool ModoPro() const override { return fullMode_; }
  std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) override;
  void showMessage(std::string_view text) override;
  void openEditor(const std::string& path) override;
  void AfegeixTemps(std::string_view kind, int32_t value) override;

 private:
  const bool& fullMode_;
};

}  // namespace logscope
