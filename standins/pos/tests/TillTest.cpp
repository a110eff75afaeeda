// The till's calls through late binding: which member each operation calls,
// with which arguments, and how the call and its result are written; the
// amount a person types.
#include <gtest/gtest.h>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ServerTable.h"
#include "standins/pos/core/AmountText.h"
#include "standins/pos/core/Till.h"
#include "standins/pos/core/TillLog.h"
#include "standins/pos/tests/FakeTill.h"
#include "testsupport/TestEnvironment.h"

namespace standins::pos {
namespace {

namespace pa = platform::automation;
using testing::FakeTillClass;

// Checks each operation from three sides: the call as the class received it, the line logged
// before it and the line logged after it.
TEST(TillTest, EachOperationCallsItsMemberAndShowsItsOutputs) {
  FakeTillClass fake;
  pa::ErrorInfo error;
  const auto till = Till::create(error);
  ASSERT_TRUE(till) << error.description;

  // One set of inputs serves all the operations, and each takes only its own fields from it: 1250
  // reaches Charge, Pay, PaySpecific and CashBoxControl, while Change sends no amount. It is below
  // the fake's limit for Pay, so the error code stays 0 throughout.
  TillInputs in;
  in.amount = 1250;
  // With this mode the fake returns RemainingChange unchanged, so 1250 shows in both log lines.
  in.cashBoxMode = 15;
  in.levelType = 1;
  in.device = 1;
  in.errorCode = 41;
  // The quotes reach the class as they are; only the logged literal doubles them.
  in.errorDescription = "Atasco \"billetes\"";
  struct Case {
    Operation operation;
    const char* received;  // the call as the class got it
    const char* call;      // the log's call line
    const char* result;    // the log's result line
  };
  const Case cases[] = {
      {Operation::Connect, "Connect", "Connect", "Connect -> True ErrorCode=0 ErrorDescription=\"\""},
      {Operation::Charge, "Charge 1250", "Charge 1250, PaidInValue, PaidOutValue",
       "Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::Pay, "Pay 1250", "Pay 1250, PaidOutValue",
       "Pay -> True PaidOutValue=1250 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::Change, "Change", "Change PaidInValue, PaidOutValue",
       "Change -> True PaidInValue=500 PaidOutValue=500 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::PaySpecific, "PaySpecific 1250", "PaySpecific 1250, PaidOutValue",
       "PaySpecific -> True PaidOutValue=1250 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::AddChange, "AddChange", "AddChange PaidInValue",
       "AddChange -> True PaidInValue=3000 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::CashBoxControl, "CashBoxControl 15, 1250",
       "CashBoxControl 15, CoinsValueInCB, NotesValueInCB, RemainingChange=1250",
       "CashBoxControl -> True CoinsValueInCB=1200 NotesValueInCB=5000 RemainingChange=1250 ErrorCode=0 "
       "ErrorDescription=\"\""},
      {Operation::Configuration, "Configuration", "Configuration",
       "Configuration -> True ErrorCode=0 ErrorDescription=\"\""},
      {Operation::GetLevels, "GetLevels 1", "GetLevels 1, Denoms, Levels",
       "GetLevels -> True Denoms=\"1,2,500\" Levels=\"500,500,50\" ErrorCode=0 ErrorDescription=\"\""},
      {Operation::GetAmounts, "GetAmounts", "GetAmounts Denoms, Quantities, Value",
       "GetAmounts -> True Denoms=\"5,10\" Quantities=\"3,0\" Value=15 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::EmptyCashBox, "EmptyCashBox 1", "EmptyCashBox 1, Value",
       "EmptyCashBox -> True Value=5000 ErrorCode=0 ErrorDescription=\"\""},
      {Operation::ErrorManage, "ErrorManage 41, Atasco \"billetes\"",
       "ErrorManage 41, \"Atasco \"\"billetes\"\"\", Device_Available",
       "ErrorManage -> True Device_Available=True ErrorCode=0 ErrorDescription=\"\""},
      {Operation::Disconnect, "Disconnect", "Disconnect", "Disconnect -> Empty ErrorCode=0 ErrorDescription=\"\""},
  };
  // An operation added without a row here fails the test instead of going unchecked.
  ASSERT_EQ(std::size(cases), operations().size());
  for (const auto& c : cases) {
    SCOPED_TRACE(memberName(c.operation));
    fake.till->calls.clear();
    // Not const, because invoke fills in the result, outputs and error fields of this same record.
    // The call line is read before that, while the by-ref arguments hold their start values.
    CallRecord record = till->prepare(c.operation, in);
    EXPECT_EQ(callLine(record), c.call);
    till->invoke(record);
    EXPECT_TRUE(record.invoked) << record.error.description;
    EXPECT_EQ(fake.till->calls, std::vector<std::string>{c.received});
    EXPECT_EQ(resultLine(record), c.result);
  }
}

// Tells two kinds of failure apart. A Pay of 25000 does run and returns False with the class's own
// error 27; a call to an unknown member does not run and leaves an automation error in the record.
TEST(TillTest, AFailedOperationAndAMissingMember) {
  FakeTillClass fake;
  pa::ErrorInfo error;
  const auto till = Till::create(error);
  ASSERT_TRUE(till);

  TillInputs in;
  in.amount = 25000;
  EXPECT_EQ(resultLine(till->run(Operation::Pay, in)),
            "Pay -> False PaidOutValue=0 ErrorCode=27 ErrorDescription=\"No hay cambio suficiente\"");

  // A class without the member: the automation error is the result, and
  // the error fields are still read.
  CallRecord record = till->prepare(Operation::Pay, in);
  // Renamed after prepare, so the arguments are those of a proper Pay and only the name lookup can
  // fail.
  record.member = "Payy";
  till->invoke(record);
  EXPECT_FALSE(record.invoked);
  EXPECT_EQ(record.error.number, 438);
  // The 19 characters end with the opening quote of the description, whose wording is left open.
  EXPECT_EQ(resultLine(record).substr(0, 19), "Payy -> Error 438 \"");
  // Left by the failed Pay above, which shows that the fields were read from the class after the
  // failed call.
  EXPECT_EQ(record.errorCode, 27);

  EXPECT_TRUE(till->put("OnErrorDiscard", true).invoked);
  EXPECT_TRUE(fake.till->onErrorDiscard);
  // An unknown property is reported through the record, as an unknown method is.
  EXPECT_FALSE(till->put("Nothing", true).invoked);
}

// No fake is registered here, so the creation has only the server table to go by. It has to fail
// with error 429 and a description that names the class.
TEST(TillTest, WithoutTheClassNothingIsCreated) {
  testsupport::TestEnvironment env;
  // An empty server table: the library is not found.
  setenv(pa::kServerTableVariable, env.root().c_str(), 1);
  pa::ErrorInfo error;
  EXPECT_FALSE(Till::create(error));
  unsetenv(pa::kServerTableVariable);
  EXPECT_EQ(error.number, 429);
  EXPECT_NE(error.description.find("TWLumoV2.LumoTillwarden"), std::string::npos) << error.description;
}

// The mode counts only for CashBoxControl: 15 makes it take an amount, but does nothing for
// GetLevels, and Charge takes one with mode 0.
TEST(TillTest, TheAmountTakesOnlyWhatTheCashBoxModeNeeds) {
  EXPECT_TRUE(Till::takesAmount(Operation::Charge, 0));
  EXPECT_TRUE(Till::takesAmount(Operation::CashBoxControl, 15));
  EXPECT_FALSE(Till::takesAmount(Operation::CashBoxControl, 7));
  EXPECT_FALSE(Till::takesAmount(Operation::GetLevels, 15));
  TillInputs in;
  in.amount = 999;
  in.cashBoxMode = 7;
  // The amount is passed on as RemainingChange even in mode 7, so 999 comes through. Leaving it at
  // 0 is up to the caller, who can ask takesAmount first.
  EXPECT_EQ(Till::arguments(Operation::CashBoxControl, in),
            (std::vector<pa::Variant>{std::int32_t(7), std::int32_t(0), std::int32_t(0), std::int32_t(999)}));
}

// Reads the same kinds of text under four currencies, since the signs, the decimals and the factor
// together decide what is an amount.
TEST(AmountTextTest, Table) {
  const AmountFormat euro;  // "," and ".", 2 decimals, 100
  AmountFormat yen;
  yen.decimals = 0;
  yen.factor = 1;
  AmountFormat dinar;
  dinar.decimals = 3;
  dinar.factor = 1000;
  AmountFormat english;
  english.decimalSign = ".";
  english.groupSign = ",";
  struct Case {
    const char* text;
    // A reference, so the formats have to be declared before the table and outlive it.
    const AmountFormat& format;
    std::optional<std::int32_t> value;
  };
  // Missing decimals are filled up: "12,5" is 1250 in euro and "1,5" is 1500 with three decimals,
  // but "12,505" has one too many for euro. A group needs exactly three digits, so "1.234,56" is
  // 123456 while "1.23" and "1.2345" are refused. "21474836,47" is 2147483647, the largest 32-bit
  // value, and one cent more gives nothing instead of wrapping round. Digits may be missing before
  // the decimal sign, as in ",05", but a lone "," is no amount.
  const Case cases[] = {
      {"12,50", euro, 1250},
      {" 12,5 ", euro, 1250},
      {"12", euro, 1200},
      {",05", euro, 5},
      {"1.234,56", euro, 123456},
      {"1.234.567", euro, 123456700},
      {"1.23", euro, std::nullopt},
      {"1.2345", euro, std::nullopt},
      {"-3,00", euro, -300},
      {"0", euro, 0},
      {"21474836,47", euro, 2147483647},
      {"21474836,48", euro, std::nullopt},
      {"99999999999", euro, std::nullopt},
      {"12,505", euro, std::nullopt},
      {"12,5,0", euro, std::nullopt},
      {"12.50", english, 1250},
      {"12,50", english, std::nullopt},
      {"abc", euro, std::nullopt},
      {"12 €", euro, std::nullopt},
      {"", euro, std::nullopt},
      {",", euro, std::nullopt},
      {".5", euro, std::nullopt},
      {"1250", yen, 1250},
      {"12,5", yen, std::nullopt},
      {"1,5", dinar, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseAmount(c.text, c.format), c.value);
  }
}

}  // namespace
}  // namespace standins::pos
