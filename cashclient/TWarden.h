#pragma once
// One cash machine: the connection to its controller service, the commands
// sent one per code with a bounded wait that keeps the caller's thread
// serving its messages, the mirror of the machine's properties and its
// events, raised on the caller's thread (queued ones never inside a wait).
#include <QObject>

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "cashclient/core/EngineState.h"
#include "cashclient/core/EventRaiser.h"
#include "cashclient/core/FrameDecoder.h"
#include "cashclient/core/Stopwatch.h"
#include "cashclient/core/texts/MultiIdioma.h"
#include "platform/forms/Timers.h"
#include "platform/winsock/WinsockControl.h"

namespace tw {

class TWarden : public _TWarden, private DecoderHost, private EventRaiser {
  Q_OBJECT

 public:
  // The limits of the connect and of a reply without a wait of its own.
  // Tests shorten them; the product keeps these values.
  struct Waits {
    int connectMs = 2000;
    int defaultMs = 5000;
  };

  explicit TWarden(QObject* parent = nullptr);
  ~TWarden() override;

  // The events ValueIN, ValueOUT and ValueToCashBox share their names with
  // commands; both stay reachable.
  using _TWarden::ValueIN;
  using _TWarden::ValueOUT;
  using _TWarden::ValueToCashBox;

  // Stored state; sends nothing.
  std::int16_t HostPort() const override { return static_cast<std::int16_t>(HostPort_); }
  std::string HostIP() const override { return HostIP_; }
  std::int16_t OfficePort() const override { return static_cast<std::int16_t>(OfficePort_); }
  ConnTypes ConnectionType() const override { return ConnectionType_; }
  std::int32_t SecuritySeed() const override { return st_.SecuritySeed; }
  // The stored code as a Byte: a service's code above 255 raises overflow.
  std::uint8_t ErrorCode() const override;
  std::string ErrorDescription() const override { return ErrorDescription_; }
  std::uint8_t State() const override { return st_.State; }
  std::uint8_t CurrentOperation() const override { return CurrentOperation_; }

  // Connects and passes the handshake, starting the controller service on
  // this PC when nothing listens on its port.
  bool Connect(const std::string& HostIP, std::int32_t HostPort, std::int32_t OfficePort, ConnTypes ConnectionType,
               std::int32_t SecuritySeed) override;
  // Closes the socket; nothing else changes.
  void Disconnect() override;
  // Ends the connection in order: "$48#", close, State 0 and StateChange at once.
  void Terminate() override;

  // The machine commands (TWardenCommands.cpp): True when the machine
  // carried the command out; in/out outputs are written only then.
  bool AbortTimer() override;
  bool AlternateOperation(std::uint8_t NumOperation) override;
  bool CleanBulk(bool Complete) override;
  bool CloseAll() override;
  bool CheckLevels(bool& LowLevelActive, bool& HopperFull, VX_CashBox_State& CoinCashBoxState,
                   VX_CashBox_State& NoteCashBoxState) override;
  bool CheckSmartFirmwareFile(const std::string& FullPathFile, VX_Smart_Devices& Device, std::string& FirmWareVersion,
                              std::string& DataSet) override;
  bool Disable(bool PayBack = false) override;
  bool DiscardOperation(std::uint8_t Operation = 255) override;
  bool DiscardPayOperation() override;
  bool Display(const std::string& Line1, const std::string& Line2, bool UseBigFont = false) override;
  bool SetDisplayText(std::uint8_t Code, const std::string& NewText) override;
  bool SetCCChange(const std::string& CountryCode, std::int32_t Change) override;
  bool GetCCChange(const std::string& CountryCode, std::int32_t& Change) override;
  bool EmptyCashBox(VX_CashBox Device_ID) override;
  bool EmptyDevice(VX_CashBox Device_ID) override;
  bool EmptyDeviceSpecific(const std::string& Denoms, const std::string& NumberToKeep) override;
  bool Enable() override;
  bool ForceCoinLevel(std::int32_t Value, std::int32_t Level, bool AddToCurrentLevel) override;
  bool GetBrokenCents(std::int32_t& Value, bool ResetValue = false) override;
  bool GetCountryCodes(std::string& MainCC, std::string& OtherCC) override;
  bool GetCCDenominations(const std::string& CountryCode, std::string& Coins, std::string& Notes) override;
  bool GetCashBoxLevel(std::string& CountryCode, std::string& Values, std::string& Levels) override;
  bool GetCurrentLevel(const std::string& Values, std::string& Levels) override;
  bool GetFirmWareVersion(VX_Logical_Devices Device, std::string& FirmWareVersion, std::string& DataSet) override;
  bool SetLowLevelNotes(const std::string& Values, const std::string& Levels) override;
  bool GetInhibitState(const std::string& CountryCode, const std::string& Values, std::string& Inhibits) override;
  bool GetLowLevelNotes(const std::string& Values, std::string& Levels) override;
  bool GetMaxLevel(const std::string& Values, std::string& Levels) override;
  bool GetCounters(std::int32_t& CoinCounter, std::int32_t& NoteCounter) override;
  bool ResetCounter(VX_CashBox Device_ID) override;
  bool Pay(std::int32_t Value, bool TestOnly = false) override;
  bool PaySpecific(const std::string& Denoms, const std::string& NumberOf, bool TestOnly = false) override;
  bool Reset() override;
  bool SetInhibitState(const std::string& CountryCode, const std::string& Values, const std::string& Inhibits) override;
  bool SetMaxLevel(const std::string& Values, const std::string& Levels) override;
  bool StartUp(std::uint8_t Configuration, std::int32_t Device = 0) override;
  bool TargetValue(std::int32_t& Value, std::uint8_t Operation = 255) override;
  bool Totalize(std::int32_t Total_Value, bool AutoClose = false) override;
  bool UpdateSmartFirmware(const std::string& FullPathFile, VX_Smart_Devices Device) override;
  bool ValueIN(std::int32_t& Value, std::uint8_t Operation = 255) override;
  bool ValueOUT(std::int32_t& Value) override;
  bool ValueToCashBox(std::int32_t& Value) override;
  bool GetUnikeID(std::string& ID) override;
  bool ActivateRefillMode() override;
  bool SetLogPath(const std::string& NewPath) override;
  bool SetLanguage(Idiomas Idioma) override;
  bool GetDevices(std::string& DeviceList) override;
  bool GetLastIN(std::string& CountryCodes, std::string& AmountsOrDenom, bool& Detail,
                 std::uint8_t Operation = 255) override;
  bool RejectPending() override;
  bool AcceptPending() override;
  bool SetDateTime(std::int16_t Year, std::int16_t Month, std::int16_t Day, std::int16_t Hour, std::int16_t Minute,
                   std::int16_t Second) override;
  bool GetNetworkParams(std::string& HostName, bool& DHCPEnabled, std::string& IP, std::string& Gateway,
                        std::string& Mask, std::string& DNS1, std::string& DNS2, std::int32_t& MasterPort,
                        std::int32_t& OfficePort, std::int32_t& Seed) override;
  bool SetNetworkParams(const std::string& HostName, bool DHCPEnabled, const std::string& IP,
                        const std::string& Gateway, const std::string& Mask, const std::string& DNS1,
                        const std::string& DNS2, std::int32_t MasterPort, std::int32_t OfficePort,
                        std::int32_t Seed) override;
  bool EmptyCashBoxEx(VX_CashBoxes CashBox) override;
  bool GetCCDetails(const std::string& CC, std::int32_t& Multiplier, std::int32_t& Decimals) override;
  bool GetLastLevels(std::uint8_t ConfigID, std::string& Denoms, std::string& Qtys, std::string& CCs) override;
  bool PaySpecificEx(const std::string& Denoms, const std::string& NumberOf, bool TestOnly = false) override;

  // The property mirror: reads are local; writes go to the machine when
  // connected (and are kept only when it accepts them), else are kept at once.
#define TW_PROPERTY(Type, Name)                                                      \
  Type Name() const override { return static_cast<Type>(property(wire::P_##Name)); } \
  void set##Name(const Type& value) override { putProperty(wire::P_##Name, value); }
  TW_PROPERTY(std::uint8_t, BCMaxCoins)
  TW_PROPERTY(std::int32_t, BCMinValue)
  TW_PROPERTY(bool, CancelLowLevel)
  TW_PROPERTY(bool, CancelValueEvents)
  TW_PROPERTY(bool, CoinCashBoxDetect)
  TW_PROPERTY(bool, DisableAutoText)
  TW_PROPERTY(std::int32_t, LightTime)
  TW_PROPERTY(bool, LogDisable)
  TW_PROPERTY(std::uint8_t, MaxCoins)
  TW_PROPERTY(std::int32_t, MaxPayout)
  TW_PROPERTY(std::uint8_t, MinFastIn)
  TW_PROPERTY(bool, NLPAutoProtect)
  TW_PROPERTY(std::uint8_t, NLPPercentValue)
  TW_PROPERTY(std::int32_t, NLPStartValue)
  TW_PROPERTY(bool, NoteLevelProtection)
  TW_PROPERTY(std::int32_t, PayoutInterval)
  TW_PROPERTY(bool, RejectIfClosed)
  TW_PROPERTY(std::uint8_t, CoinsLowLevel)
  TW_PROPERTY(std::uint8_t, BarCodeLength)
#undef TW_PROPERTY
  std::uint8_t ConfigID() const override { return static_cast<std::uint8_t>(property(wire::P_ConfigID)); }
  VX_DeviceType DeviceType() const override { return static_cast<VX_DeviceType>(property(wire::P_DeviceType)); }
  std::uint8_t CriticalBehavior() const override {
    return static_cast<std::uint8_t>(property(wire::P_CriticalBehavior));
  }
  void setCriticalBehavior(std::uint8_t value) override { putProperty(wire::P_CriticalBehavior, value); }

  bool eventsQueued() const override { return !st_.CuaEvents.empty(); }
  std::uint64_t eventsRead() const override { return st_.EventsRead; }
  std::uint64_t eventsRaised() const override { return st_.EventsRead - st_.CuaEvents.size(); }
  std::uint64_t eventsReadBeforeReply() const override { return readBeforeReply_; }
  double quietForMs() const override;
  bool askState() override;
  bool sendUnawaited(Unawaited command, std::function<void(UnawaitedEnd)> done) override;
  LinkEnd linkEnd() const override;
  void setWaitsEndBy(std::optional<double> monotonicMs) override { waitsEndBy_ = monotonicMs; }

  void setWaits(const Waits& waits) { waits_ = waits; }

 private:
  platform::winsock::WinsockControl WSock;
  platform::forms::WindowTimer Timer;
  MultiIdioma texts_;
  EngineState st_;
  FrameDecoder decoder_{st_, *this, *this};
  Waits waits_;
  std::optional<double> waitsEndBy_;

  std::string HostIP_;
  std::int32_t HostPort_ = 0;
  std::int32_t OfficePort_ = 0;
  ConnTypes ConnectionType_ = HostMachine;
  std::int32_t ErrorCode_ = 0;
  std::string ErrorDescription_;
  std::uint8_t CurrentOperation_ = 0;
  // The controller answered the start-up on this link.
  bool linkStarted_ = false;
  // How the last link ended; Up from its connection on (linkEnd() tells
  // Closed for a link that never opened or whose socket is gone by now).
  LinkEnd end_ = LinkEnd::Closed;
  // The clock's count when anything last came on the link, or when it opened.
  double lastHeardMs_ = 0;
  // eventsReadBeforeReply() of the last command that returned.
  std::uint64_t readBeforeReply_ = 0;
  // The commands still waiting when the link was lost: a reply read after
  // that came on no live link.
  std::bitset<wire::kCommandCodeCount> waitingWhenLost_;
  // The firmware file each firmware command now waiting named: the only
  // files handed out to the controller.
  std::map<std::uint8_t, std::string> offeredFiles_;
  // A command sent with no reply wait, until its end is taken.
  struct UnawaitedCommand {
    std::uint8_t code;
    int waitMs;
    timeout sent;
    int link;  // linksOpened_ when it went out
    std::function<void(UnawaitedEnd)> done;
  };
  std::vector<UnawaitedCommand> unawaited_;
  // Takes the ends that no reply brings (the link ended, the wait ran out)
  // from the event loop, every slice of a reply wait.
  platform::forms::WindowTimer unawaitedTimer_;
  int linksOpened_ = 0;

  // Command execution.
  bool ExecutarComanda(std::uint8_t code, const std::string& frame, int waitMs);
  bool EnviarComanda(std::uint8_t code, const std::string& frame);
  bool EsperarResposta(std::uint8_t code, int& waitMs);
  void EsperarMs(int ms);
  // Builds the frame (error 56 for "|" or "#" in a text) and executes it.
  bool execute(std::uint8_t code, const std::vector<std::string>& fields, int waitMs);
  // Sends it with no reply wait (sendUnawaited; -1 is the default wait);
  // its end is taken by takeUnawaitedEnds.
  bool sendWithoutWait(std::uint8_t code, const std::vector<std::string>& fields, int waitMs,
                       std::function<void(UnawaitedEnd)> done);
  void takeUnawaitedEnds();
  void AssignarError(std::int32_t code, const std::string& detail = {});
  void clearError();
  bool ComprovarConnexio();
  bool ComprovarRepos();
  bool ComprovarActiu();
  // The error of a command refused for want of a link the controller ended
  // or left silent, until the next connection or Terminate; 0 when this
  // object ended it, or there was no link to lose.
  std::int32_t lostLinkError() const;
  void dropSilentLink();
  // Raises what earlier links left queued, before a new one opens.
  void settleEarlierLinks();
  bool startService();
  // Runs a firmware command while its file is offered to the controller.
  bool executeOfferingFile(std::uint8_t code, const std::string& path, const std::vector<std::string>& fields,
                           int waitMs);

  std::int32_t property(wire::PropertyId id) const { return st_.Properties.get(id); }
  void putProperty(wire::PropertyId id, std::int32_t value);

  // Socket events and the event timer.
  void onConnect();
  void onClose();
  void onError(int number, const std::string& description);
  // The link ended without this object ending it: State 0, the waits
  // failed, and the lost link's error (its cause as the detail) until the
  // next connection.
  void loseLink(const std::string& detail = {});
  // The commands now waiting will get no reply on this link.
  void markWaitsLost();
  void Timer_Timer();

  // DecoderHost
  std::string_view received() const override { return WSock.peekData(); }
  void consume(std::size_t count) override { WSock.getData(count); }
  bool connected() const override;
  void send(std::string_view bytes) override { WSock.sendData(bytes); }
  void closeSocket() override { WSock.close(); }
  void assignError(std::int32_t code) override { AssignarError(code); }
  bool loadRequestedFile(const std::string& path, std::string& bytes) override;
  void armEventTimer() override;

  // EventRaiser
  void raiseDisabled(std::int32_t errorCode, const std::string& errorDescription, std::int32_t currentValue,
                     std::int32_t targetValue, std::uint8_t state, std::uint8_t operation) override;
  void raiseWarning(std::int32_t code, const std::string& description) override;
  void raiseLowLevel(const std::string& valuesInfo, const std::string& levelsInfo) override;
  void raiseProtectedValueNote(std::int32_t value, std::int32_t payoutNeeds, std::int32_t totalChange,
                               std::uint8_t operation) override;
  void raiseValueIN(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) override;
  void raiseValueOUT(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) override;
  void raiseValueToCashBox(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) override;
  void raiseProcessInterrupted(std::uint8_t state, std::int32_t value, std::int32_t target,
                               std::uint8_t operation) override;
  void raiseMaxCoinsWarning(const std::string& valuesInfo, const std::string& numberInfo) override;
  void raiseStateChange(std::uint8_t currentState, std::uint8_t oldState) override;
  void raisePropertiesChangedRemotely() override;
  void raiseNoteHeldInBezel(bool notePresent) override;
  void raiseBarCodeRead(const std::string& code) override;
  void raiseBarCodeStored(const std::string& code) override;
};

}  // namespace tw
