#pragma once
// One line of an autocall script (values are written back as Literal.h does).
//
//   Member arg1 arg2 ...    a call: a method, else a property get
//   Member = value          a property put
//   wait <ms>               keeps serving events for that long
//   ' comment, or a blank line: nothing
//
// Arguments are separated by blanks (or commas): texts in double quotes
// (a doubled quote stands for one), whole numbers (Long; beyond the Long
// range they stay texts, so converting them overflows as it would on
// Windows), True, False, Empty, and the names of the class's enumeration
// values. A value cannot stand where an output stands (a parameter the
// member only writes): `Charge 12,50` would charge 12 and put 50 where the
// paid-in amount comes back, so such a line is refused. An output is left
// out, or its place held with Empty to reach an argument after it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Variant.h"

namespace autocall {

struct CallLine {
  enum class Kind { Nothing, Call, Put, Wait };
  Kind kind = Kind::Nothing;
  std::string member;
  // The member a call runs: the method of that name, else its property get;
  // none when the class has neither (the call is then refused with 438).
  const platform::automation::MemberInfo* callee = nullptr;
  std::vector<platform::automation::Variant> args;  // a put: its one value
  int waitMs = 0;
};

// False with the reason in `error` for a line that says nothing sensible.
bool parseCallLine(std::string_view line, const platform::automation::TypeInfo& type, CallLine& out,
                   std::string& error);

}  // namespace autocall
