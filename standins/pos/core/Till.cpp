/*
 * Calls the payment class by member name and records what each call gave back. A table ties
 * operations to member names; from it and the person's inputs a record is prepared with the
 * arguments and the names of the by-ref ones, and the call then fills in the result and outputs.
 * After a call or a property put, the class's own error fields are read into the same record. The
 * lists of choices serve whoever offers or parses the inputs.
 */
#include "standins/pos/core/Till.h"

#include "platform/automation/ClassRegistry.h"

namespace standins::pos {

namespace pa = platform::automation;

namespace {

struct OperationName {
  Operation operation;
  std::string_view member;
};

// The order of the rows is the order operations() gives. An operation without a row would be left
// out there and have an empty member name.
constexpr OperationName kNames[] = {
    {Operation::Connect, "Connect"},
    {Operation::Charge, "Charge"},
    {Operation::Pay, "Pay"},
    {Operation::Change, "Change"},
    {Operation::PaySpecific, "PaySpecific"},
    {Operation::AddChange, "AddChange"},
    {Operation::CashBoxControl, "CashBoxControl"},
    {Operation::Configuration, "Configuration"},
    {Operation::GetLevels, "GetLevels"},
    {Operation::GetAmounts, "GetAmounts"},
    {Operation::EmptyCashBox, "EmptyCashBox"},
    {Operation::ErrorManage, "ErrorManage"},
    {Operation::Disconnect, "Disconnect"},
};

// The by-ref arguments start as the point-of-sale program's fresh variables.
const pa::Variant kNoAmount{std::int32_t(0)};
const pa::Variant kNoText{std::string()};

// CBC_Blind_By_Value: the closing that keeps RemainingChange in the machine.
constexpr std::int32_t kKeepingChange = 15;

}  // namespace

// Built once and never changed afterwards, so pointers to its elements stay valid;
// parseTillCommand keeps one.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = [] {
    std::vector<Operation> list;
    for (const auto& name : kNames) list.push_back(name.operation);
    return list;
  }();
  return all;
}

std::string_view memberName(Operation operation) {
  for (const auto& name : kNames)
    if (name.operation == operation) return name.member;
  return {};
}

// 5 is 1 + 4, both restrictions at once. Its name contains blanks, so a till command can choose it
// only by its number.
const std::vector<Choice>& cashBoxModes() {
  static const std::vector<Choice> modes = {
      {0, "CBC_Normal"},          {1, "CBC_Disable_Config"},
      {4, "CBC_Disable_Actions"}, {5, "CBC_Disable_Config + CBC_Disable_Actions"},
      {7, "CBC_Blind"},           {15, "CBC_Blind_By_Value"},
  };
  return modes;
}

const std::vector<Choice>& levelTypes() {
  static const std::vector<Choice> types = {
      {0, "TWL_Initial"}, {1, "TWL_Max"},         {2, "TWL_Current"},
      {3, "TWL_CashBox"}, {4, "TWL_LevelStatus"}, {5, "TWL_Inhibits"},
  };
  return types;
}

const std::vector<Choice>& devices() {
  static const std::vector<Choice> list = {{0, "TWD_Coins"}, {1, "TWD_Notes"}};
  return list;
}

Till::Till(std::shared_ptr<pa::Dispatch> object) : object_(std::move(object)) {}

std::unique_ptr<Till> Till::create(pa::ErrorInfo& error) {
  auto object = pa::createObject(kTillProgId, error);
  if (!object) return nullptr;
  return std::make_unique<Till>(std::move(object));
}

// The values stand in the order of the member's parameters, since the call passes them by
// position. A start value also fixes the type the call begins with: GetLevels gets two empty
// texts, Charge two zeros. Operations without arguments give an empty list.
std::vector<pa::Variant> Till::arguments(Operation operation, const TillInputs& in) {
  switch (operation) {
    case Operation::Charge:
      return {in.amount, kNoAmount, kNoAmount};
    case Operation::Pay:
    case Operation::PaySpecific:
      return {in.amount, kNoAmount};
    case Operation::Change:
      return {kNoAmount, kNoAmount};
    case Operation::AddChange:
      return {kNoAmount};
    case Operation::CashBoxControl:
      // RemainingChange is read too: the change a closing by value keeps.
      return {in.cashBoxMode, kNoAmount, kNoAmount, in.amount};
    case Operation::GetLevels:
      return {in.levelType, kNoText, kNoText};
    case Operation::GetAmounts:
      return {kNoText, kNoText, kNoAmount};
    case Operation::EmptyCashBox:
      return {in.device, kNoAmount};
    case Operation::ErrorManage:
      return {in.errorCode, in.errorDescription, false};
    case Operation::Connect:
    case Operation::Configuration:
    case Operation::Disconnect:
      break;
  }
  return {};
}

// The amount is always passed to CashBoxControl, but it counts only in mode 15. The command parser
// asks here whether a mode needs a second word.
bool Till::takesAmount(Operation operation, std::int32_t cashBoxMode) {
  switch (operation) {
    case Operation::Charge:
    case Operation::Pay:
    case Operation::PaySpecific:
      return true;
    case Operation::CashBoxControl:
      return cashBoxMode == kKeepingChange;
    default:
      return false;
  }
}

// Builds the record from the class's type information without calling the operation. byRefNames
// gets exactly one entry per argument, which invoke relies on when it indexes both lists together.
// A member or parameter the type information lacks gives an empty name, so its value is not
// reported as an output.
CallRecord Till::prepare(Operation operation, const TillInputs& inputs) const {
  CallRecord record;
  record.member = std::string(memberName(operation));
  record.arguments = arguments(operation, inputs);
  const pa::TypeInfo& type = object_->typeInfo();
  const auto dispid = type.idOfName(record.member);
  const pa::MemberInfo* member = dispid ? type.member(*dispid, pa::InvokeKind::Method) : nullptr;
  for (std::size_t i = 0; i < record.arguments.size(); ++i)
    record.byRefNames.push_back(member != nullptr && i < member->params.size() && member->params[i].byRef
                                    ? member->params[i].name
                                    : std::string());
  return record;
}

void Till::invoke(CallRecord& record) {
  // The call works on a copy, so that record.arguments still shows the start values after by-ref
  // results are written. For a charge of 1250 the arguments stay 1250, 0, 0 while the copy may end
  // as 1250, 2000, 750.
  std::vector<pa::Variant> values = record.arguments;
  record.invoked = object_->call(record.member, values, record.result, record.error);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!record.byRefNames[i].empty()) record.outputs.emplace_back(record.byRefNames[i], values[i]);
  readErrorFields(record);
}

CallRecord Till::run(Operation operation, const TillInputs& inputs) {
  CallRecord record = prepare(operation, inputs);
  invoke(record);
  return record;
}

// byRefNames stays empty although there is one argument, so a record from here must not be given
// to invoke.
CallRecord Till::put(const std::string& property, const pa::Variant& value) {
  CallRecord record;
  record.member = property;
  record.arguments = {value};
  record.invoked = object_->put(property, value, record.error);
  readErrorFields(record);
  return record;
}

// Both properties are read before `format` is touched, so a failure leaves it as it was. The
// decimal and group signs are the caller's and are not changed.
bool Till::readCurrency(AmountFormat& format, pa::ErrorInfo& error) {
  pa::Variant decimals, factor;
  if (!object_->get("ShowDecimals", decimals, error) || !object_->get("AmountFactor", factor, error)) return false;
  format.decimals = decimals.toByte();
  format.factor = factor.toByte();
  return true;
}

// A failed read here leaves the field at its default and does not replace the error of the call
// itself in record.error.
void Till::readErrorFields(CallRecord& record) {
  pa::Variant value;
  pa::ErrorInfo ignored;
  if (object_->get("ErrorCode", value, ignored)) record.errorCode = value.toInteger();
  if (object_->get("ErrorDescription", value, ignored)) record.errorDescription = value.toString();
}

}  // namespace standins::pos
