#pragma once
// What the decoders get from the program: the mode of the analyser, the
// machine's registry, the message box, the text editor and the timing files.
#include "loganalyser/analyser/AnalysisHost.h"

namespace logscope {

// The registry string value SOFTWARE\<key>\<name> of the machine, or `def`
// when the key or the value is missing or cannot be read.
std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def);

class EntornPrograma : public EntornAnalisi {
 public:
  explicit EntornPrograma(const bool& modoPro) : modoPro_(modoPro) {}
  bool ModoPro() const override { return modoPro_; }
  std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) override;
  void MostraMissatge(std::string_view text) override;
  void ObreEditor(const std::string& path) override;
  void AfegeixTemps(std::string_view kind, int32_t value) override;

 private:
  const bool& modoPro_;
};

}  // namespace logscope
