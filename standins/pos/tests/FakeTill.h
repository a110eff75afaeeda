#pragma once
// A small stand-in for the payment library's class, registered under its
// ProgID with the members the till calls, their DISPIDs and by-ref
// parameters as the type library gives them. Each operation writes its
// trace lines, keeps the call ("Charge 1250") and answers with fixed
// outputs; a Pay above 100,00 fails with error 27. With
// `configurationWindow`, Configuration shows a modal window "Parametros"
// until its button "Aceptar" is pressed; a touch on one of its pictures
// ImgCoin(0) to ImgCoin(2) is kept as "touched <index>", and its button
// "Mas" opens a modal window "Maximos" until its "Cerrar" is pressed (or,
// kept as "Maximos left open", for 3 s).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace standins::pos::testing {

class FakeTill {
 public:
  std::vector<std::string> calls;
  std::int16_t errorCode = 0;
  std::string errorDescription;
  bool onErrorDiscard = false;
  std::string ip = "127.0.0.1";
  std::uint8_t decimals = 2;
  std::uint8_t factor = 100;
  bool configurationWindow = false;

  std::int16_t getErrorCode() const { return errorCode; }
  void putErrorCode(std::int16_t value) { errorCode = value; }
  std::string getErrorDescription() const { return errorDescription; }
  void putErrorDescription(std::string value) { errorDescription = std::move(value); }
  std::string getIP() const { return ip; }
  void putIP(std::string value);
  bool getOnErrorDiscard() const { return onErrorDiscard; }
  void putOnErrorDiscard(bool value);
  std::uint8_t ShowDecimals() const { return decimals; }
  std::uint8_t AmountFactor() const { return factor; }

  bool Connect();
  void Disconnect();
  bool Change(std::int32_t& PaidInValue, std::int32_t& PaidOutValue);
  bool AddChange(std::int32_t& PaidInValue);
  bool Pay(std::int32_t ValueInCents, std::int32_t& PaidOutValue);
  bool Charge(std::int32_t ValueInCents, std::int32_t& PaidInValue, std::int32_t& PaidOutValue);
  bool CashBoxControl(std::int32_t Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                      std::int32_t& RemainingChange);
  bool Configuration();
  bool GetAmounts(std::string& Denoms, std::string& Quantities, std::int32_t& Value);
  bool EmptyCashBox(std::int32_t Device, std::int32_t& Value);
  bool GetLevels(std::int32_t LevelType, std::string& Denoms, std::string& Levels);
  bool ErrorManage(std::int32_t code, std::string Description, bool& Device_Available);
  bool PaySpecific(std::int32_t Amount, std::int32_t& PaidOutValue);

 private:
  void called(const std::string& name, const std::string& arguments = {});
};

// Registers the class under TWLumoV2.LumoTillwarden while it lives; every
// object created meanwhile is `till`.
struct FakeTillClass {
  FakeTillClass();
  ~FakeTillClass();
  std::shared_ptr<FakeTill> till = std::make_shared<FakeTill>();
};

}  // namespace standins::pos::testing
