/*
 * Turns late-bound calls into checked calls of invokeMember. The by-name entry points find the
 * DISPID and a kind the member has, then go through invoke, which checks the argument count,
 * converts into a working list, runs the member and copies in/out values back. Events go the other
 * way: raiseEvent converts the arguments and hands them to the advised sinks.
 */
#include "platform/automation/Dispatch.h"

namespace platform::automation {

bool Dispatch::invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args, Variant& result, ErrorInfo& error) {
  error = {};
  result = {};
  const MemberInfo* member = typeInfo().member(dispid, kind);
  if (member == nullptr) {
    error = AutomationError(errors::kMemberNotFound).info();
    return false;
  }
  const auto& params = member->params;
  if (args.size() > params.size()) {
    error = AutomationError(errors::kWrongArgumentCount).info();
    return false;
  }
  if (args.size() < member->requiredCount()) {
    error = AutomationError(errors::kArgumentNotOptional).info();
    return false;
  }
  // Conversion fills a separate list, so an argument that fails to convert leaves the caller's
  // variants as they were.
  std::vector<Variant> values;
  values.reserve(params.size());
  try {
    for (size_t i = 0; i < params.size(); ++i)
      values.push_back(i < args.size() ? args[i].convertedTo(params[i].type) : *params[i].defaultValue);
  } catch (const AutomationError& e) {
    error = e.info();
    return false;
  }
  // Runs over the arguments passed, not over the parameters: with three parameters and two
  // arguments, a default filled in for the third has no caller's variant to return to.
  const auto writeBack = [&] {
    for (size_t i = 0; i < args.size(); ++i)
      if (params[i].byRef) args[i] = values[i];
  };
  try {
    result = invokeMember(*member, values);
  } catch (const platform::errors::RunTimeException& e) {
    // Both handlers copy back before returning, so the caller sees what the member had written
    // before it raised.
    writeBack();
    error = e.error();
    return false;
  } catch (const std::exception& e) {
    // A fault of the class reaches its caller as an error, not as the end
    // of the calling program.
    writeBack();
    error = {errors::kAutomationError, errors::describe(errors::kAutomationError) + ": " + e.what()};
    return false;
  }
  writeBack();
  return true;
}

bool Dispatch::invokeNamed(std::string_view name, std::initializer_list<InvokeKind> kinds, std::vector<Variant>& args,
                           Variant& result, ErrorInfo& error) {
  const auto dispid = typeInfo().idOfName(name);
  // The order of `kinds` is the order of preference: call() passes Method before PropertyGet, so a
  // property is read only when no method has that DISPID.
  if (dispid)
    for (const InvokeKind kind : kinds)
      if (typeInfo().member(*dispid, kind) != nullptr) return invoke(*dispid, kind, args, result, error);
  result = {};
  error = AutomationError(errors::kMemberNotFound).info();
  return false;
}

bool Dispatch::call(std::string_view name, std::vector<Variant>& args, Variant& result, ErrorInfo& error) {
  return invokeNamed(name, {InvokeKind::Method, InvokeKind::PropertyGet}, args, result, error);
}

bool Dispatch::get(std::string_view name, Variant& result, ErrorInfo& error) {
  std::vector<Variant> none;
  return invokeNamed(name, {InvokeKind::PropertyGet}, none, result, error);
}

bool Dispatch::put(std::string_view name, const Variant& value, ErrorInfo& error) {
  std::vector<Variant> args{value};
  Variant ignored;
  return invokeNamed(name, {InvokeKind::PropertyPut, InvokeKind::PropertyPutRef}, args, ignored, error);
}

void Dispatch::raiseEvent(int32_t dispid, std::vector<Variant> args) {
  const EventInfo* event = typeInfo().event(dispid);
  if (event == nullptr || args.size() != event->params.size()) throw AutomationError(errors::kWrongArgumentCount);
  // All arguments are converted before the first sink is called, so a failed conversion throws
  // without any sink having seen the event.
  for (size_t i = 0; i < args.size(); ++i) args[i] = args[i].convertedTo(event->params[i].type);
  events_.raise(&EventSink::onEvent, *event, args);
}

}  // namespace platform::automation
