#pragma once
// What a decoder asks of the program around it: the analysis mode, registry
// values, the modal message box, the text editor and the timing files. The
// program gives the real ones; tests give a recording stand-in.
#include <cstdint>
#include <string>
#include <string_view>

namespace logscope {

class AnalysisHost {
 public:
  virtual ~AnalysisHost() = default;
  // The program-wide full (true) or simplified (false) mode.
  virtual bool ModoPro() const = 0;
  // A string value under SOFTWARE\<key> of the machine's registry, or `def`.
  virtual std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) = 0;
  // A modal box with an OK button; returns when it is closed.
  virtual void showMessage(std::string_view text) = 0;
  // Starts the system text editor on `path` and does not wait for it.
  virtual void openEditor(const std::string& path) = 0;
  // Appends `value` to the timing file of `kind` ("R", "CB", "P").
  virtual void AfegeixTemps(std::string_view kind, int32_t value) = 0;
};

// Simplified mode, no registry values, nothing shown or written.
class SilentHost : public AnalysisHost {
 public:
  bool ModoPro() const override { return false; }
  std::string LlegirRegistre(std::string_view, std::string_view, std::string_view def) override {
    return std::string(def);
  }
  void showMessage(std::string_view) override {}
  void openEditor(const std::string&) override {}
  void AfegeixTemps(std::string_view, int32_t) override {}
};

}  // namespace logscope
