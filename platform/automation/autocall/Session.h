#pragma once
// An autocall session: one object, the script lines from standard input,
// one output line per call and per event. Between lines, and while a call
// or a `wait` runs, the event loop keeps running, so the object's sockets,
// timers and events are served as they are under a script host.
#include <QObject>
#include <QSocketNotifier>
#include <deque>
#include <memory>
#include <string>

#include "platform/automation/Dispatch.h"

namespace autocall {

class Session : public QObject, private platform::automation::EventSink {
 public:
  explicit Session(std::shared_ptr<platform::automation::Dispatch> object);
  ~Session() override;

  // Starts reading standard input; the application's event loop quits when
  // the input ends, with 0, or 2 when a line could not be understood.
  void start();

 private:
  void onEvent(const platform::automation::EventInfo& event,
               const std::vector<platform::automation::Variant>& args) override;
  void readInput();
  void runLines();
  void runLine(const std::string& line);
  void runCall(const std::string& name, const platform::automation::MemberInfo* member,
               std::vector<platform::automation::Variant> args);
  void runPut(const std::string& name, const platform::automation::Variant& value);
  std::string errorFields();

  std::shared_ptr<platform::automation::Dispatch> object_;
  std::unique_ptr<QSocketNotifier> input_;
  std::string pending_;
  std::deque<std::string> lines_;
  bool inputEnded_ = false;
  bool running_ = false;  // a line is running (its call may serve events)
  bool waiting_ = false;  // a `wait` is running
  int lineNumber_ = 0;
  bool badLine_ = false;
};

}  // namespace autocall
