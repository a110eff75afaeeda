#pragma once
// What a type library says about one class: its members with their dispatch
// identifiers (DISPIDs), kinds and parameters, its events and the
// enumerations of its library. Names compare without regard to case, as
// automation names do.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/Variant.h"

namespace platform::automation {

// DISPIDs of members of a class module: the base of the member's kind plus
// a low word of the class's own.
inline constexpr int32_t kVariableBase = 0x40030000;
inline constexpr int32_t kMethodBase = 0x60030000;
inline constexpr int32_t kPropertyBase = 0x68030000;
constexpr int32_t variableId(uint16_t low) { return kVariableBase + low; }
constexpr int32_t methodId(uint16_t low) { return kMethodBase + low; }
constexpr int32_t propertyId(uint16_t low) { return kPropertyBase + low; }

enum class InvokeKind : uint8_t { Method, PropertyGet, PropertyPut, PropertyPutRef };

struct ParamInfo {
  std::string name;
  VarType type = VarType::Empty;
  bool byRef = false;                   // in/out: the member may write it back
  bool output = false;                  // by ref and only written: the caller's value is never read
  std::optional<Variant> defaultValue;  // set for an optional parameter
};

struct MemberInfo {
  std::string name;
  int32_t dispid = 0;
  InvokeKind kind = InvokeKind::Method;
  std::vector<ParamInfo> params;    // a put's value is its last parameter
  VarType result = VarType::Empty;  // Empty: no result
  // Place of a virtual member function in its class's virtual table, where
  // an early-bound caller reaches it; none for other functions.
  std::optional<size_t> vtableIndex;

  // Parameters before the first optional one.
  size_t requiredCount() const;
};

struct EventInfo {
  std::string name;
  int32_t dispid = 0;
  std::vector<ParamInfo> params;
};

struct Enumeration {
  std::string name;
  std::vector<std::pair<std::string, int32_t>> values;
};

bool sameAutomationName(std::string_view a, std::string_view b);

struct TypeInfo {
  std::string name;                 // the default interface, "_TWarden"
  std::vector<MemberInfo> members;  // in interface order
  std::vector<EventInfo> events;
  std::vector<Enumeration> enumerations;

  // GetIDsOfNames: the DISPID of a member name.
  std::optional<int32_t> idOfName(std::string_view name) const;
  const MemberInfo* member(int32_t dispid, InvokeKind kind) const;
  const EventInfo* event(int32_t dispid) const;
  const EventInfo* event(std::string_view name) const;
  // The value of an enumeration member by its name ("VXCB_All").
  std::optional<int32_t> enumValue(std::string_view name) const;
};

}  // namespace platform::automation
