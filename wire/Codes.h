#pragma once
// Every code of the controller protocol: commands and their replies, the
// connection handshake, the pushed property snapshot, the file transfer and
// the pushed events. Codes without a name are unused on the wire.
#include <cstddef>

namespace wire {

// Commands 0..87; a reply carries the code of its command.
inline constexpr int C_ABORTTIMER = 0;
inline constexpr int C_ACCEPTPENDING = 3;
inline constexpr int C_ALTERNATEOPERATION = 4;
inline constexpr int C_CHECKLEVELS = 5;
inline constexpr int C_CLEANBULK = 6;
inline constexpr int C_CLOSEALL = 7;
inline constexpr int C_GETLOWLEVELNOTES = 8;
inline constexpr int C_DISABLE = 9;
inline constexpr int C_DISPLAY = 10;
inline constexpr int C_EMPTYCASHBOX = 11;
inline constexpr int C_EMPTYDEVICE = 12;
inline constexpr int C_EMPTYDEVICESPECIFIC = 13;
inline constexpr int C_ENABLE = 14;
inline constexpr int C_FORCECOINLEVEL = 15;
inline constexpr int C_GETBROKENCENTS = 16;
inline constexpr int C_GETCASHBOXLEVEL = 17;
inline constexpr int C_GETCASHBOXVALUE = 18;
inline constexpr int C_GETCURRENTLEVEL = 19;
inline constexpr int C_GETINHIBITSTATE = 21;
inline constexpr int C_GETMAXLEVEL = 23;
inline constexpr int C_GETCOUNTERS = 24;
inline constexpr int C_ISDEVICEPRESENT = 25;
inline constexpr int C_RESETCOUNTER = 26;
inline constexpr int C_SETLOWLEVELNOTES = 27;
inline constexpr int C_PAUSE = 28;
inline constexpr int C_PAY = 29;
inline constexpr int C_PAYSPECIFIC = 30;
inline constexpr int C_REJECTPENDING = 32;
inline constexpr int C_RESET = 33;
inline constexpr int C_RESTART = 34;
inline constexpr int C_SETMAXLEVEL = 35;
inline constexpr int C_SETINHIBITSTATE = 36;
inline constexpr int C_SETINITIALLEVEL = 37;
inline constexpr int C_GETCOUNTRYCODES = 38;
inline constexpr int C_STARTUP = 39;
inline constexpr int C_STATE = 40;
inline constexpr int C_TESTDEVICE = 41;
inline constexpr int C_TOTALIZE = 42;
inline constexpr int C_VALUEIN = 43;
inline constexpr int C_VALUEOUT = 44;
inline constexpr int C_VALUETOCASHBOX = 45;
inline constexpr int C_CONNECT = 46;  // never on the wire: its status slot tracks the TCP connect
inline constexpr int C_STARTCNT = 47;
inline constexpr int C_TERMINATE = 48;
inline constexpr int C_SOFTCLOSE = 49;
inline constexpr int C_SOFTSTART = 50;
inline constexpr int C_TARGETVALUE = 51;
inline constexpr int C_DISCARDOPERATION = 52;
inline constexpr int C_AUTODETECT = 53;
inline constexpr int C_GETFIRMWARE = 54;
inline constexpr int C_CHECKFWFILE = 55;
inline constexpr int C_UPDATESMARTFW = 56;
inline constexpr int C_CNT = 57;
inline constexpr int C_CNTOK = 58;
inline constexpr int C_ERROR = 59;
inline constexpr int C_SETPROPERTY = 60;
inline constexpr int C_EVENTOK = 61;
inline constexpr int C_PROTOCOLVERSION = 62;
inline constexpr int C_GETPROPERTY = 63;
inline constexpr int C_LOADCONFIG = 64;
inline constexpr int C_SAVECONFIG = 65;
inline constexpr int C_GETALLPROPERTY = 66;
inline constexpr int C_SETREFILL = 67;
inline constexpr int C_DISCARDPAYOPERATION = 68;
inline constexpr int C_SETLOGPATH = 69;
inline constexpr int C_SETLANGUAGE = 70;
inline constexpr int C_SETDISPLAYTEXT = 71;
inline constexpr int C_GETDEVICES = 72;
inline constexpr int C_GETUNIKEID = 74;
inline constexpr int C_SETCCCHANGE = 75;
inline constexpr int C_GETLASTIN = 76;
inline constexpr int C_GETCCCHANGE = 77;
inline constexpr int C_GETCCDENOMINATIONS = 78;
inline constexpr int C_GETLASTLEVELS = 79;
inline constexpr int C_FILESIZE = 80;
inline constexpr int C_SETDATETIME = 81;
inline constexpr int C_GETNETWORK = 82;
inline constexpr int C_SETNETWORK = 83;
inline constexpr int C_GETLOGFILES = 84;
inline constexpr int C_RESETDATA = 85;
inline constexpr int C_GETCCDET = 86;
inline constexpr int C_PAYSPECIFICEX = 87;

// One status slot and one reply record per command code.
inline constexpr int kCommandCodeCount = 88;

// File requests of the puller.
inline constexpr int C_GETFILE = 116;
inline constexpr int C_GETFILEBLOCK = 117;
inline constexpr int C_ENDFILE = 118;

// Events pushed by the controller; never acknowledged.
inline constexpr int E_DISABLED = 100;
inline constexpr int E_LOWLEVEL = 102;
inline constexpr int E_MAXCOINS = 103;
inline constexpr int E_PROCESSINTERRUPTED = 104;
inline constexpr int E_PROTECTEDVALUENOTE = 105;
inline constexpr int E_STATECHANGE = 106;
inline constexpr int E_VALUEIN = 107;
inline constexpr int E_VALUEOUT = 108;
inline constexpr int E_VALUETOCASHBOX = 109;
inline constexpr int E_WARNING = 110;
inline constexpr int E_PROPERTYCHANGEDREMOTELY = 111;
inline constexpr int E_NOTEHELDINBEZEL = 113;
inline constexpr int E_BARCODEREAD = 114;
inline constexpr int E_BARCODESTORED = 115;

// Handshake: "$47#" → "$57|<n>#" → "$57|<n + seed>#" → "$58|<version>#" or "$59|ErrStr#".
inline constexpr int kProtocolVersion = 5;
inline constexpr const char* kRefusalText = "ErrStr";
inline constexpr int kMinSeed = 99999;
inline constexpr int kMaxSeed = 9999999;

// Result field of a reply.
inline constexpr const char* kSuccess = "1";
inline constexpr const char* kFailure = "0";

// File-data block: the marker byte, then at most this many bytes of the file.
inline constexpr char kBlockMarker = 'z';
inline constexpr std::size_t kMaxBlockBytes = 1024;

// The machine's properties by id; the snapshot lists them in this order.
enum PropertyId : int {
  P_BCMaxCoins = 0,
  P_BCMinValue = 1,
  P_CancelLowLevel = 2,
  P_CancelValueEvents = 3,
  P_ConfigID = 4,  // read-only
  P_CoinCashBoxDetect = 5,
  P_DisableAutoText = 6,
  P_LightTime = 7,
  P_LogDisable = 8,
  P_MaxCoins = 9,
  P_MaxPayout = 10,
  P_MinFastIn = 11,
  P_NLPAutoProtect = 12,
  P_NLPPercentValue = 13,
  P_NLPStartValue = 14,
  P_NoteLevelProtection = 15,
  P_PayoutInterval = 16,
  P_RejectIfClosed = 17,
  P_CoinsLowLevel = 18,
  P_DeviceType = 19,  // read-only
  P_BarCodeLength = 20,
  P_CriticalBehavior = 21,
};
inline constexpr int kPropertyCount = 22;

}  // namespace wire
