// The lines a person or a script types at the till's console.
#include <gtest/gtest.h>

#include "standins/pos/core/TillCommand.h"

namespace standins::pos {
namespace {

// Each row gives a line and the whole command expected from it, so a field the line does not set
// is checked to be still at its default.
TEST(TillCommandTest, Table) {
  using Kind = TillCommand::Kind;
  // The defaults here match those of TillCommand, which lets a row stop at the last field it cares
  // about. waitMs has no column and is checked in the next test.
  struct Case {
    const char* line;
    bool ok;
    Kind kind = Kind::Operation;
    Operation operation = Operation::Connect;
    const char* amount = "";
    std::optional<std::int32_t> choice = std::nullopt;
    std::optional<std::int32_t> errorCode = std::nullopt;
    const char* text = "";
    bool on = false;
  };
  // "cbc_blind_by_value 30,00" gives choice 15 and the amount as typed, since nothing is converted
  // here. A choice given as a number has to be one the operation knows: 5 is taken for
  // CashBoxControl and 9 is not. ErrorManage keeps the words after the code as one text, and the
  // code may stand alone.
  const Case cases[] = {
      {"Charge 12,50", true, Kind::Operation, Operation::Charge, "12,50"},
      {"  charge   7 ", true, Kind::Operation, Operation::Charge, "7"},
      {"Pay 5", true, Kind::Operation, Operation::Pay, "5"},
      {"PaySpecific 20,00", true, Kind::Operation, Operation::PaySpecific, "20,00"},
      {"Disconnect", true, Kind::Operation, Operation::Disconnect},
      {"CashBoxControl CBC_Blind", true, Kind::Operation, Operation::CashBoxControl, "", 7},
      {"CashBoxControl cbc_blind_by_value 30,00", true, Kind::Operation, Operation::CashBoxControl, "30,00", 15},
      {"CashBoxControl 5", true, Kind::Operation, Operation::CashBoxControl, "", 5},
      {"GetLevels TWL_Current", true, Kind::Operation, Operation::GetLevels, "", 2},
      {"EmptyCashBox 1", true, Kind::Operation, Operation::EmptyCashBox, "", 1},
      {"ErrorManage 41 Atasco de billetes", true, Kind::Operation, Operation::ErrorManage, "", std::nullopt, 41,
       "Atasco de billetes"},
      {"ErrorManage 41", true, Kind::Operation, Operation::ErrorManage, "", std::nullopt, 41},
      {"OnErrorDiscard true", true, Kind::OnErrorDiscard, Operation::Connect, "", std::nullopt, std::nullopt, "", true},
      {"IP 10.0.0.7", true, Kind::IP, Operation::Connect, "", std::nullopt, std::nullopt, "10.0.0.7"},
      {"press Aceptar Importe", true, Kind::Press, Operation::Connect, "", std::nullopt, std::nullopt,
       "Aceptar Importe"},
      {"wait 1500", true, Kind::Wait},
      {"quit", true, Kind::Quit},
      // Refused: what the operation does not take, or lacks.
      {"press", false},
      {"wait", false},
      {"wait -5", false},
      {"wait 1,5", false},
      {"quit now", false},
      {"Charge", false},
      {"Charge 12 50", false},
      {"Connect now", false},
      {"CashBoxControl", false},
      {"CashBoxControl 9", false},
      {"CashBoxControl CBC_Blind 30", false},
      {"CashBoxControl CBC_Blind_By_Value", false},
      {"GetLevels TWL_Nothing", false},
      {"EmptyCashBox 2", false},
      {"ErrorManage atasco", false},
      {"OnErrorDiscard maybe", false},
      {"IP", false},
      {"Cobrar 12,50", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // New for each row, so that a reason left by an earlier refusal cannot pass for this one's.
    std::string error;
    const auto command = parseTillCommand(c.line, error);
    // This has to stop the test on a mismatch, because the checks below read through the optional.
    ASSERT_EQ(command.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(command->operation, c.operation);
    EXPECT_EQ(command->amount, c.amount);
    EXPECT_EQ(command->choice, c.choice);
    EXPECT_EQ(command->errorCode, c.errorCode);
    EXPECT_EQ(command->text, c.text);
    EXPECT_EQ(command->on, c.on);
  }
}

// The same `error` serves both refusals, and the whole text is compared, so the second reason has
// to replace the first and not be added to it. A wrong choice is answered with the list of names
// even when a number was typed, and an unknown operation is quoted as typed.
TEST(TillCommandTest, ARefusalNamesWhatIsTakenAndAWaitItsTime) {
  std::string error;
  EXPECT_EQ(parseTillCommand("wait 1500", error)->waitMs, 1500);
  EXPECT_FALSE(parseTillCommand("GetLevels 9", error));
  EXPECT_EQ(error,
            "GetLevels takes one of TWL_Initial, TWL_Max, TWL_Current, TWL_CashBox, TWL_LevelStatus, TWL_Inhibits");
  EXPECT_FALSE(parseTillCommand("Pagar 5", error));
  EXPECT_EQ(error, "no till operation \"Pagar\"");
}

}  // namespace
}  // namespace standins::pos
