/*
 * Answers lookups in a class's type description by linear search: names match without regard to
 * case, DISPIDs exactly, and the first match in list order wins. Returned pointers lead into the
 * TypeInfo's own vectors, so they hold only while those stay unchanged.
 */
#include "platform/automation/TypeInfo.h"

#include <algorithm>
#include <cctype>

namespace platform::automation {

// With no optional parameter the search ends at params.end() and the count is that of all
// parameters; (a, b, c = 1) gives 2.
size_t MemberInfo::requiredCount() const {
  const auto firstOptional =
      std::find_if(params.begin(), params.end(), [](const ParamInfo& p) { return p.defaultValue.has_value(); });
  return static_cast<size_t>(firstOptional - params.begin());
}

bool sameAutomationName(std::string_view a, std::string_view b) {
  // The lambda takes unsigned char because std::tolower is undefined for most negative values, and
  // bytes of UTF-8 text can be negative as plain char.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<int32_t> TypeInfo::idOfName(std::string_view name) const {
  for (const auto& m : members)
    if (sameAutomationName(m.name, name)) return m.dispid;
  return std::nullopt;
}

const MemberInfo* TypeInfo::member(int32_t dispid, InvokeKind kind) const {
  for (const auto& m : members)
    if (m.dispid == dispid && m.kind == kind) return &m;
  return nullptr;
}

const EventInfo* TypeInfo::event(int32_t dispid) const {
  for (const auto& e : events)
    if (e.dispid == dispid) return &e;
  return nullptr;
}

const EventInfo* TypeInfo::event(std::string_view name) const {
  for (const auto& e : events)
    if (sameAutomationName(e.name, name)) return &e;
  return nullptr;
}

std::optional<int32_t> TypeInfo::enumValue(std::string_view name) const {
  for (const auto& e : enumerations)
    for (const auto& [valueName, value] : e.values)
      if (sameAutomationName(valueName, name)) return value;
  return std::nullopt;
}

}  // namespace platform::automation
