#pragma once
// The late-bound face of an automation object (IDispatch): members reached
// by DISPID or by name, arguments as variants, in/out arguments written back
// into the caller's variants, optional arguments filled with their defaults,
// automation errors handed back as ErrorInfo, and a connection point for
// late-bound event sinks.
#include <string_view>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/TypeInfo.h"
#include "platform/automation/Variant.h"

namespace platform::automation {

// A late-bound event sink: gets every event with its arguments, converted to
// the event's parameter types.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void onEvent(const EventInfo& event, const std::vector<Variant>& args) = 0;
};

class Dispatch {
 public:
  virtual ~Dispatch() = default;

  virtual const TypeInfo& typeInfo() const = 0;
  ConnectionPoint<EventSink>& events() { return events_; }

  // Invoke. `args` are in parameter order; each is converted to its
  // parameter's type before the call (error 13 or 6 when it does not
  // convert); trailing optional parameters left out take their defaults;
  // in/out parameters that were passed are written back into `args`, also
  // when the member raises. Returns false with `error` set when the member
  // is missing (438), too many (450) or too few (449) arguments are passed,
  // the member raises an automation error, or it fails with any other
  // exception (440 "Error de automatización: <what>").
  bool invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args, Variant& result, ErrorInfo& error);

  // What a script host does with "object.Name args": the method of that
  // name, else its property get.
  bool call(std::string_view name, std::vector<Variant>& args, Variant& result, ErrorInfo& error);
  bool get(std::string_view name, Variant& result, ErrorInfo& error);
  // The property put of that name, else its put by reference.
  bool put(std::string_view name, const Variant& value, ErrorInfo& error);

  // Raises an event of the type library to every late-bound sink. Arguments
  // that do not convert to the event's parameter types are a fault of the
  // class and raise AutomationError.
  void raiseEvent(int32_t dispid, std::vector<Variant> args);

 protected:
  // Runs a member with every argument present and of its parameter's type;
  // writes in/out results back into `args`.
  virtual Variant invokeMember(const MemberInfo& member, std::vector<Variant>& args) = 0;

 private:
  bool invokeNamed(std::string_view name, std::initializer_list<InvokeKind> kinds, std::vector<Variant>& args,
                   Variant& result, ErrorInfo& error);

  ConnectionPoint<EventSink> events_;
};

}  // namespace platform::automation
