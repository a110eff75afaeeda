/*
 * Runs script lines one at a time against one automation object, on the Qt event loop. Input goes
 * from readInput, which cuts it into lines_, to runLines, which empties that queue, and through
 * runLine to a call, a put or a wait. running_ and waiting_ keep a line from starting while
 * another is in progress, since events served during a call can re-enter readInput. onEvent prints
 * events as they come, so one can stand before the result of the call that raised it.
 */
#include "platform/automation/autocall/Session.h"

#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "platform/automation/Literal.h"
#include "platform/automation/autocall/CallLine.h"

namespace autocall {

namespace pa = platform::automation;
using pa::literal;

namespace {

// Output to a pipe is buffered in blocks; flushing lets a reader see each line as it happens.
void printLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string errorLiteral(const pa::ErrorInfo& error) {
  return "Error " + std::to_string(error.number) + " " + literal(pa::Variant(error.description));
}

// The member's name as its class spells it.
std::string canonicalName(const pa::TypeInfo& type, const std::string& name) {
  for (const auto& m : type.members)
    if (pa::sameAutomationName(m.name, name)) return m.name;
  return name;
}

}  // namespace

Session::Session(std::shared_ptr<pa::Dispatch> object) : object_(std::move(object)) { object_->events().advise(this); }

// The object is shared and may outlive the session, so the sink has to be taken off before it is
// gone.
Session::~Session() { object_->events().unadvise(this); }

void Session::start() {
  input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  connect(input_.get(), &QSocketNotifier::activated, this, &Session::readInput);
}

void Session::onEvent(const pa::EventInfo& event, const std::vector<pa::Variant>& args) {
  printLine("event " + pa::eventText(event, args));
}

void Session::readInput() {
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n > 0) {
    // A read can end in mid-line: "Add 5", a newline and "To" queue the first line and keep "To"
    // until its rest arrives.
    pending_.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
  } else {
    // At the end of input the descriptor stays readable, so an enabled notifier would keep firing.
    // Read errors other than the two above end the input the same way.
    input_->setEnabled(false);
    inputEnded_ = true;
    if (!pending_.empty()) lines_.push_back(std::exchange(pending_, {}));
  }
  runLines();
}

void Session::runLines() {
  // Lines that arrive during a call stay queued for the loop already running; those that arrive
  // during a wait are taken up when its timer fires.
  if (running_ || waiting_) return;
  running_ = true;
  while (!lines_.empty() && !waiting_) {
    const std::string line = lines_.front();
    lines_.pop_front();
    runLine(line);
  }
  running_ = false;
  // The end is decided here and not in readInput, since queued lines or a wait may be outstanding
  // when the input closes.
  if (inputEnded_ && lines_.empty() && !waiting_) {
    // Events already on their way are served before the end.
    QTimer::singleShot(0, qApp, [bad = badLine_] { QCoreApplication::exit(bad ? 2 : 0); });
  }
}

void Session::runLine(const std::string& line) {
  ++lineNumber_;
  CallLine call;
  std::string error;
  if (!parseCallLine(line, object_->typeInfo(), call, error)) {
    std::fprintf(stderr, "autocall: line %d: %s\n", lineNumber_, error.c_str());
    badLine_ = true;
    return;
  }
  switch (call.kind) {
    case CallLine::Kind::Nothing:
      return;
    case CallLine::Kind::Wait:
      // Setting waiting_ ends the loop in runLines; the timer clears it and starts the loop again
      // with what is left.
      waiting_ = true;
      QTimer::singleShot(call.waitMs, this, [this] {
        waiting_ = false;
        runLines();
      });
      return;
    case CallLine::Kind::Call:
      runCall(call.member, call.callee, std::move(call.args));
      return;
    case CallLine::Kind::Put:
      // front() has a value to return because parseCallLine accepts a put only with exactly one.
      runPut(call.member, call.args.front());
      return;
  }
}

void Session::runCall(const std::string& name, const pa::MemberInfo* member, std::vector<pa::Variant> args) {
  // The padding below stops at the first missing by-value parameter, so no value is made up for
  // that one.
  const pa::TypeInfo& type = object_->typeInfo();
  // In/out parameters left out are the script host's fresh variables.
  if (member != nullptr)
    while (args.size() < member->requiredCount() && member->params[args.size()].byRef) args.emplace_back();

  pa::Variant result;
  pa::ErrorInfo error;
  const bool ok = member != nullptr ? object_->invoke(member->dispid, member->kind, args, result, error)
                                    : object_->call(name, args, result, error);
  std::string line = canonicalName(type, name) + " -> " + (ok ? literal(result) : errorLiteral(error));
  // A call with more arguments than the member takes was refused before it
  // ran: it has no in/out values to show.
  if (member != nullptr && args.size() <= member->params.size())
    for (size_t i = 0; i < args.size(); ++i)
      if (member->params[i].byRef) line += " " + member->params[i].name + "=" + literal(args[i]);
  printLine(line + errorFields());
}

void Session::runPut(const std::string& name, const pa::Variant& value) {
  pa::ErrorInfo error;
  const bool ok = object_->put(name, value, error);
  printLine(canonicalName(object_->typeInfo(), name) + " -> " + (ok ? literal(pa::Variant()) : errorLiteral(error)) +
            errorFields());
}

// A field whose read fails shows that error in its place, as in `ErrorCode=Error 6
// "Desbordamiento"`, and leaves the call's own result as it was.
std::string Session::errorFields() {
  std::string fields;
  pa::Variant value;
  pa::ErrorInfo error;
  if (object_->typeInfo().idOfName("ErrorCode"))
    fields += " ErrorCode=" + (object_->get("ErrorCode", value, error) ? value.toString() : errorLiteral(error));
  if (object_->typeInfo().idOfName("ErrorDescription"))
    fields += " ErrorDescription=" +
              (object_->get("ErrorDescription", value, error) ? value.toString() : errorLiteral(error));
  return fields;
}

}  // namespace autocall
