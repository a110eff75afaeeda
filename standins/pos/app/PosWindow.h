#pragma once
// The point-of-sale stand-in's window: the till. An amount field, one button
// per operation of the payment library's class (with the choices some of
// them take), the class's IP and OnErrorDiscard, and a log pane that shows
// each call, the trace lines the library writes while it runs, and its
// result. What is called and how it is written comes from core/; this
// window only gathers the inputs and shows the lines.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "standins/pos/core/Till.h"
#include "standins/pos/core/TillCommand.h"
#include "standins/pos/core/TillLog.h"

namespace standins::pos {

class PosWindow : public QWidget {
 public:
  // `till` null: the class could not be created, for the reason in
  // `creationError`; the window then says so and offers no operation.
  PosWindow(std::unique_ptr<Till> till, const platform::automation::ErrorInfo& creationError = {});
  ~PosWindow() override;

  QLineEdit* amount;
  QLineEdit* ip;
  QCheckBox* onErrorDiscard;
  QComboBox* cashBoxMode;
  QComboBox* levelType;
  QComboBox* device;
  QSpinBox* errorCode;
  QLineEdit* errorDescription;
  QPlainTextEdit* log;
  std::map<Operation, QPushButton*> buttons;

  // The log pane's lines, as they are shown.
  QStringList logLines() const;
  // Sets the controls as the command says and presses its button (or
  // toggles OnErrorDiscard, enters the IP); the operator's lines are the
  // console's (TillConsole.h).
  void runCommand(const TillCommand& command);

  // Each line the log pane shows goes to `echo` too (a console).
  void setEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }
  // Pictures of the till after each operation go there (none when empty).
  void setPictureFolder(std::filesystem::path folder) { pictures_ = std::move(folder); }

 private:
  void runOperation(Operation operation);
  void putProperty(const std::string& property, const platform::automation::Variant& value);
  void addLine(const std::string& line);

  std::unique_ptr<Till> till_;
  std::unique_ptr<TraceCapture> traces_;
  std::filesystem::path pictures_;
  std::function<void(const std::string&)> echo_;
};

}  // namespace standins::pos
