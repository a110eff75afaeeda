#pragma once
// The enumerations of the TWardenLibV2 type library. Values are passed on
// the wire as their decimal numbers; no member checks that a value lies in
// its enumeration, so each is a 32-bit integer that may hold any value.
#include <cstdint>

namespace tw {

// Machine type.
enum VX_DeviceType : std::int32_t { VXDT_Alba = 0, VXDT_Brisa = 1, VXDT_SCR = 2 };

// Language of the service's and the library's texts.
enum Idiomas : std::int32_t { Esp = 1, Eng = 2 };

// Fill state of a cash box.
enum VX_CashBox_State : std::int32_t { VXCBS_OK = 0, VXCBS_Almost_Full = 1, VXCBS_Full = 2 };

// Device that takes a firmware file.
enum VX_Smart_Devices : std::int32_t {
  VXSD_CoinHopper = 1,
  VXSD_NoteFloat = 2,
  VXSD_NotePayout = 3,
  VXSD_PCB = 4,
};

// Device whose firmware version is read.
enum VX_Logical_Devices : std::int32_t {
  VXLD_CoinValidator = 1,
  VXLD_CoinDispenser = 2,
  VXLD_NoteRecycler = 3,
};

// Kind of money; "all" is 5, not 3.
enum VX_CashBox : std::int32_t { VXCB_Coins = 1, VXCB_Notes = 2, VXCB_All = 5 };

// Which port Connect uses.
enum ConnTypes : std::int32_t { HostMachine = 0, BackOffice = 1 };

// Cash box number for EmptyCashBoxEx.
enum VX_CashBoxes : std::int32_t { CashBox_1 = 1, CashBox_2 = 2, CashBox_3 = 3, CashBox_4 = 4 };

}  // namespace tw
