#pragma once
// One cash machine: the connection to its controller service, the commands
// sent one per code with a bounded wait that keeps the caller's thread
// serving its messages, the mirror of the machine's properties and its
// events, raised on the caller's thread (queued ones never inside a wait).
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "cashclient/EngineState.h"
#include "cashclient/EventRaiser.h"
#include "cashclient/FrameDecoder.h"
#include "cashclient/texts/MultiIdioma.h"
#include "platform/forms/Timers.h"
#include "platform/winsock/WinsockControl.h"

namespace tw {

class TWarden : public QObject, private DecoderHost, private EventRaiser {
  Q_OBJECT

 public:
  enum ConnTypes : std::int32_t { HostMachine = 0, BackOffice = 1 };

  // The limits of the connect and of a reply without a wait of its own.
  // Tests shorten them; the product keeps these values.
  struct Waits {
    int connectMs = 2000;
    int defaultMs = 5000;
  };

  explicit TWarden(QObject* parent = nullptr);
  ~TWarden() override;

  // Stored state; sends nothing.
  std::int16_t HostPort() const { return static_cast<std::int16_t>(HostPort_); }
  std::string HostIP() const { return HostIP_; }
  std::int16_t OfficePort() const { return static_cast<std::int16_t>(OfficePort_); }
  ConnTypes ConnectionType() const { return ConnectionType_; }
  std::int32_t SecuritySeed() const { return st_.SecuritySeed; }
  std::int32_t ErrorCode() const { return ErrorCode_; }
  std::string ErrorDescription() const { return ErrorDescription_; }
  std::uint8_t State() const { return st_.State; }

  // Connects and passes the handshake, starting the controller service on
  // this PC when nothing listens on its port.
  bool Connect(const std::string& HostIP, std::int32_t HostPort, std::int32_t OfficePort,
               ConnTypes ConnectionType, std::int32_t SecuritySeed);
  // Closes the socket; nothing else changes.
  void Disconnect();
  // Ends the connection in order: "$48#", close, State 0 and StateChange at once.
  void Terminate();

  bool Disable(bool PayBack = false);
  bool Display(const std::string& Line1, const std::string& Line2, bool UseBigFont = false);
  bool GetBrokenCents(std::int32_t& Value, bool ResetValue = false);
  bool GetCounters(std::int32_t& CoinCounter, std::int32_t& NoteCounter);
  bool StartUp(std::uint8_t Configuration, std::int32_t Device = 0);
  bool UpdateSmartFirmware(const std::string& FullPathFile, std::int32_t Device);

  // The property mirror: reads are local; writes go to the machine when
  // connected (and are kept only when it accepts them), else are kept at once.
  std::uint8_t BCMaxCoins() const { return byteProperty(wire::P_BCMaxCoins); }
  void setBCMaxCoins(std::uint8_t v) { putProperty(wire::P_BCMaxCoins, v); }
  std::int32_t BCMinValue() const { return property(wire::P_BCMinValue); }
  void setBCMinValue(std::int32_t v) { putProperty(wire::P_BCMinValue, v); }
  bool CancelLowLevel() const { return property(wire::P_CancelLowLevel) != 0; }
  void setCancelLowLevel(bool v) { putProperty(wire::P_CancelLowLevel, v); }
  bool CancelValueEvents() const { return property(wire::P_CancelValueEvents) != 0; }
  void setCancelValueEvents(bool v) { putProperty(wire::P_CancelValueEvents, v); }
  std::uint8_t ConfigID() const { return byteProperty(wire::P_ConfigID); }
  bool CoinCashBoxDetect() const { return property(wire::P_CoinCashBoxDetect) != 0; }
  void setCoinCashBoxDetect(bool v) { putProperty(wire::P_CoinCashBoxDetect, v); }
  bool DisableAutoText() const { return property(wire::P_DisableAutoText) != 0; }
  void setDisableAutoText(bool v) { putProperty(wire::P_DisableAutoText, v); }
  std::int32_t LightTime() const { return property(wire::P_LightTime); }
  void setLightTime(std::int32_t v) { putProperty(wire::P_LightTime, v); }
  bool LogDisable() const { return property(wire::P_LogDisable) != 0; }
  void setLogDisable(bool v) { putProperty(wire::P_LogDisable, v); }
  std::uint8_t MaxCoins() const { return byteProperty(wire::P_MaxCoins); }
  void setMaxCoins(std::uint8_t v) { putProperty(wire::P_MaxCoins, v); }
  std::int32_t MaxPayout() const { return property(wire::P_MaxPayout); }
  void setMaxPayout(std::int32_t v) { putProperty(wire::P_MaxPayout, v); }
  std::uint8_t MinFastIn() const { return byteProperty(wire::P_MinFastIn); }
  void setMinFastIn(std::uint8_t v) { putProperty(wire::P_MinFastIn, v); }
  bool NLPAutoProtect() const { return property(wire::P_NLPAutoProtect) != 0; }
  void setNLPAutoProtect(bool v) { putProperty(wire::P_NLPAutoProtect, v); }
  std::uint8_t NLPPercentValue() const { return byteProperty(wire::P_NLPPercentValue); }
  void setNLPPercentValue(std::uint8_t v) { putProperty(wire::P_NLPPercentValue, v); }
  std::int32_t NLPStartValue() const { return property(wire::P_NLPStartValue); }
  void setNLPStartValue(std::int32_t v) { putProperty(wire::P_NLPStartValue, v); }
  bool NoteLevelProtection() const { return property(wire::P_NoteLevelProtection) != 0; }
  void setNoteLevelProtection(bool v) { putProperty(wire::P_NoteLevelProtection, v); }
  std::int32_t PayoutInterval() const { return property(wire::P_PayoutInterval); }
  void setPayoutInterval(std::int32_t v) { putProperty(wire::P_PayoutInterval, v); }
  bool RejectIfClosed() const { return property(wire::P_RejectIfClosed) != 0; }
  void setRejectIfClosed(bool v) { putProperty(wire::P_RejectIfClosed, v); }
  std::uint8_t CoinsLowLevel() const { return byteProperty(wire::P_CoinsLowLevel); }
  void setCoinsLowLevel(std::uint8_t v) { putProperty(wire::P_CoinsLowLevel, v); }
  std::int32_t DeviceType() const { return property(wire::P_DeviceType); }
  std::uint8_t BarCodeLength() const { return byteProperty(wire::P_BarCodeLength); }
  void setBarCodeLength(std::uint8_t v) { putProperty(wire::P_BarCodeLength, v); }
  std::uint8_t CriticalBehavior() const { return byteProperty(wire::P_CriticalBehavior); }
  void setCriticalBehavior(std::uint8_t v) { putProperty(wire::P_CriticalBehavior, v); }

  void setWaits(const Waits& waits) { waits_ = waits; }

 signals:
  void Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation);
  void Warning(std::int32_t Code, const std::string& Description);
  void LowLevel(const std::string& ValuesInfo, const std::string& LevelsInfo);
  void ProtectedValueNote(std::int32_t Value, std::int32_t PayoutNeeds, std::int32_t TotalChange,
                          std::uint8_t Operation);
  void ValueIN(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ValueOUT(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ValueToCashBox(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t target, std::uint8_t Operation);
  void MaxCoinsWarning(const std::string& ValuesInfo, const std::string& NumberInfo);
  void StateChange(std::uint8_t CurrentState, std::uint8_t OldState);
  void PropertiesChangedRemotely();
  void NoteHeldInBezel(bool NotePresent);
  void BarCodeRead(const std::string& Code);
  void BarCodeStored(const std::string& Code);

 private:
  platform::winsock::WinsockControl WSock;
  platform::forms::WindowTimer Timer;
  MultiIdioma Textos;
  EngineState st_;
  FrameDecoder decoder_{st_, *this, *this};
  Waits waits_;

  std::string HostIP_;
  std::int32_t HostPort_ = 0;
  std::int32_t OfficePort_ = 0;
  ConnTypes ConnectionType_ = HostMachine;
  std::int32_t ErrorCode_ = 0;
  std::string ErrorDescription_;
  std::string firmwareFile_;  // the file of the update now waiting, the only one handed out

  // Command execution.
  bool ExecutarComanda(std::uint8_t code, const std::string& frame, int waitMs);
  bool EnviarComanda(std::uint8_t code, const std::string& frame);
  bool EsperarResposta(std::uint8_t code, int& waitMs);
  void EsperarMs(int ms);
  // Builds the frame (error 56 for "|" or "#" in a text) and executes it.
  bool Executar(std::uint8_t code, const std::vector<std::string>& fields, int waitMs);
  void AssignarError(std::int32_t code, const std::string& detail = {});
  void clearError();
  bool ComprovarConnexio();
  bool ComprovarRepos();
  bool ComprovarActiu();
  bool startService();

  std::int32_t property(wire::PropertyId id) const { return st_.Propietats.get(id); }
  std::uint8_t byteProperty(wire::PropertyId id) const { return static_cast<std::uint8_t>(property(id)); }
  void putProperty(wire::PropertyId id, std::int32_t value);

  // Socket events and the event timer.
  void onConnect();
  void onClose();
  void onError(int number, const std::string& description);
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
