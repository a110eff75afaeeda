#pragma once
// The till of the point-of-sale stand-in: the payment library's class
// `TWLumoV2.LumoTillwarden`, created late bound through the automation
// layer as the point-of-sale program creates it, and called one operation
// at a time with the arguments a till gives it.
//
//   platform::automation::ErrorInfo error;
//   auto till = Till::create(error);          // null with error 429 when the library is missing
//   TillInputs inputs;
//   inputs.amount = 1250;
//   CallRecord charge = till->run(Operation::Charge, inputs);
//   // charge.result True, charge.outputs {PaidInValue 2000, PaidOutValue 750},
//   // charge.errorCode 0
//
// Amounts are whole numbers of the currency's smallest unit, as the
// library takes them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "standins/pos/core/AmountText.h"

namespace standins::pos {

inline constexpr const char* kTillProgId = "TWLumoV2.LumoTillwarden";

enum class Operation {
  Connect,
  Charge,
  Pay,
  Change,
  PaySpecific,
  AddChange,
  CashBoxControl,
  Configuration,
  GetLevels,
  GetAmounts,
  EmptyCashBox,
  ErrorManage,
  Disconnect,
};

// Every operation, in the order of the stand-in's buttons.
const std::vector<Operation>& operations();
// The member of the class the operation calls ("Charge").
std::string_view memberName(Operation operation);

// What the person at the till has chosen; each operation takes what it needs.
struct TillInputs {
  std::int32_t amount = 0;       // Charge, Pay, PaySpecific; RemainingChange of CashBoxControl
  std::int32_t cashBoxMode = 0;  // CashBoxControl (CBC_Modes)
  std::int32_t levelType = 0;    // GetLevels (TWL_Levels)
  std::int32_t device = 0;       // EmptyCashBox (TWD_Devices)
  std::int32_t errorCode = 0;    // ErrorManage
  std::string errorDescription;  // ErrorManage
};

// A value of one of the class's enumerations, with the name the till shows.
struct Choice {
  std::int32_t value;
  std::string name;
};
const std::vector<Choice>& cashBoxModes();
const std::vector<Choice>& levelTypes();
const std::vector<Choice>& devices();

// One call and what came back.
struct CallRecord {
  std::string member;
  std::vector<platform::automation::Variant> arguments;  // as passed: the inputs and the by-ref start values
  std::vector<std::string> byRefNames;                   // per argument: its parameter's name when by-ref, else empty
  bool invoked = false;                                  // false: `error` says why
  platform::automation::ErrorInfo error;
  platform::automation::Variant result;
  std::vector<std::pair<std::string, platform::automation::Variant>> outputs;  // the by-ref arguments after the call
  std::int16_t errorCode = 0;
  std::string errorDescription;
};

class Till {
 public:
  explicit Till(std::shared_ptr<platform::automation::Dispatch> object);

  // CreateObject("TWLumoV2.LumoTillwarden"); null with the reason in `error`.
  static std::unique_ptr<Till> create(platform::automation::ErrorInfo& error);

  // The arguments the operation is called with.
  static std::vector<platform::automation::Variant> arguments(Operation operation, const TillInputs& inputs);

  // Whether the operation reads `TillInputs::amount` (CashBoxControl only
  // in the mode that keeps an amount of change).
  static bool takesAmount(Operation operation, std::int32_t cashBoxMode);

  // The call made ready (member, arguments, by-ref names), then made.
  CallRecord prepare(Operation operation, const TillInputs& inputs) const;
  void invoke(CallRecord& record);
  CallRecord run(Operation operation, const TillInputs& inputs);
  // A property put (IP, OnErrorDiscard).
  CallRecord put(const std::string& property, const platform::automation::Variant& value);

  // The decimals and the smallest units per unit of the machine's currency
  // (ShowDecimals and AmountFactor: 2 and 100 until connected) into
  // `format`; false with the reason in `error` when the class cannot say.
  bool readCurrency(AmountFormat& format, platform::automation::ErrorInfo& error);

 private:
  void readErrorFields(CallRecord& record);

  std::shared_ptr<platform::automation::Dispatch> object_;
};

}  // namespace standins::pos
