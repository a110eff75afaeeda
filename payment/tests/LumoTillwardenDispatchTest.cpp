// The member table of `_LumoTillwarden` as the point of sale binds it: its
// members in the interface's order with their DISPIDs, kinds and in/out
// parameters (outputs apart), the virtual table in the same order for
// early-bound callers, no events, and the three enumerations of the type
// library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "payment/LumoTillwardenDispatch.h"

namespace lumo {
namespace {

namespace pa = platform::automation;

// "<kind> <Name> <DISPID>" and the parameters, "&" after an in/out one and
// "&out" after an output (by reference, only written).
std::string describe(const pa::MemberInfo& member) {
  // Anything that is neither a method nor a property get is written as "put", so a further invoke
  // kind would show up here under that name.
  const char* kind = member.kind == pa::InvokeKind::Method        ? "method"
                     : member.kind == pa::InvokeKind::PropertyGet ? "get"
                                                                  : "put";
  char dispid[16];
  // The cast gives %X the unsigned argument it expects. Zero padding keeps eight digits, which
  // with the terminating null take 9 of the 16 bytes.
  std::snprintf(dispid, sizeof dispid, "%08X", unsigned(member.dispid));
  std::string line = std::string(kind) + " " + member.name + " " + dispid;
  // Only methods list their parameters; a property's line ends at its DISPID even if the binding
  // records a parameter for the value put. The output flag is tested before byRef, so a parameter
  // with both set reads "&out": in CashBoxControl, Mode stays bare, CoinsValueInCB gets "&out" and
  // RemainingChange, which also carries a value in, gets "&".
  if (member.kind == pa::InvokeKind::Method)
    for (const pa::ParamInfo& param : member.params)
      line += " " + param.name + (param.output ? "&out" : param.byRef ? "&" : "");
  return line;
}

// Compares the whole table as text, so a missing, extra, moved or renumbered member fails, as does
// a parameter whose direction changed. The get and put of one property are separate entries
// sharing a DISPID. The low digits alone do not identify a member: OnErrorDiscard is 4003002E and
// ShowDecimals 6803002E.
TEST(LumoTillwardenDispatch, TheMembersInTheirOrderWithTheirDispids) {
  const pa::TypeInfo& type = lumoTillwardenBinding().typeInfo();
  std::vector<std::string> members;
  for (const pa::MemberInfo& member : type.members) members.push_back(describe(member));
  EXPECT_EQ(members, (std::vector<std::string>{
                         "get ErrorCode 40030017",
                         "put ErrorCode 40030017",
                         "get ErrorDescription 40030018",
                         "put ErrorDescription 40030018",
                         "get BackColor 68030018",
                         "put BackColor 68030018",
                         "get InverseColor 68030017",
                         "put InverseColor 68030017",
                         "get IP 68030016",
                         "put IP 68030016",
                         "method Connect 6003001A",
                         "method Disconnect 6003001B",
                         "method Change 6003001C PaidInValue&out PaidOutValue&out",
                         "method AddChange 6003001D PaidInValue&out",
                         "method Pay 6003001E ValueInCents PaidOutValue&out",
                         "method Charge 6003001F ValueInCents PaidInValue&out PaidOutValue&out",
                         "method CashBoxControl 60030020 Mode CoinsValueInCB&out NotesValueInCB&out RemainingChange&",
                         "method Configuration 60030021",
                         "method GetAmounts 60030024 Denoms&out Quantities&out Value&out",
                         "method EmptyCashBox 60030025 Device Value&out",
                         "method GetLevels 60030026 LevelType Denoms&out Levels&out",
                         "method ErrorManage 60030027 code Description Device_Available&out",
                         "get UnikeID 68030028",
                         "method PaySpecific 6003002C Amount PaidOutValue&out",
                         "get OnErrorDiscard 4003002E",
                         "put OnErrorDiscard 4003002E",
                         "get ShowDecimals 6803002E",
                         "get AmountFactor 6803002D",
                     }));
  // Early-bound callers reach the same members through the virtual table,
  // which must stand in the table's order.
  for (std::size_t i = 0; i < type.members.size(); ++i) {
    SCOPED_TRACE(type.members[i].name);
    // Must be an ASSERT: the comparison below dereferences this index, and on the next pass reads
    // it again as the predecessor's.
    ASSERT_TRUE(type.members[i].vtableIndex);
    // The first member has no predecessor, so its own slot is not pinned; only the steps between
    // neighbours are. If ErrorCode's get stands at slot n, its put must be at n + 1 and
    // AmountFactor, the 28th entry, at n + 27.
    if (i > 0) {
      EXPECT_EQ(*type.members[i].vtableIndex, *type.members[i - 1].vtableIndex + 1);
    }
  }
  EXPECT_TRUE(type.events.empty());
}

// Flattens the enumerations into one list in library order, so the order of the types and of the
// constants within each is checked along with the numbers.
TEST(LumoTillwardenDispatch, TheEnumerationsOfTheLibrary) {
  const pa::TypeInfo& type = lumoTillwardenBinding().typeInfo();
  std::vector<std::string> values;
  for (const pa::Enumeration& e : type.enumerations)
    for (const auto& [name, value] : e.values) values.push_back(e.name + "." + name + "=" + std::to_string(value));
  // The numbers are spelled out because CBC_Modes is not consecutive: it runs 0, 1, 4, 7, 15, so a
  // constant's position does not give its value.
  EXPECT_EQ(values, (std::vector<std::string>{
                        "CBC_Modes.CBC_Normal=0",
                        "CBC_Modes.CBC_Disable_Config=1",
                        "CBC_Modes.CBC_Disable_Actions=4",
                        "CBC_Modes.CBC_Blind=7",
                        "CBC_Modes.CBC_Blind_By_Value=15",
                        "TWL_Levels.TWL_Initial=0",
                        "TWL_Levels.TWL_Max=1",
                        "TWL_Levels.TWL_Current=2",
                        "TWL_Levels.TWL_CashBox=3",
                        "TWL_Levels.TWL_LevelStatus=4",
                        "TWL_Levels.TWL_Inhibits=5",
                        "TWD_Devices.TWD_Coins=0",
                        "TWD_Devices.TWD_Notes=1",
                    }));
}

}  // namespace
}  // namespace lumo
