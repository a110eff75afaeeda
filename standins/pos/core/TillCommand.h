#pragma once
// A line typed at the till's console, for a person who plays the till
// without a mouse (the window on a virtual display) or a script: the
// operation's name as on its button, then what the window would be given.
//
//   Charge 12,50               Pay 5            PaySpecific 20,00
//   Change   AddChange   Connect   Configuration   GetAmounts   Disconnect
//   CashBoxControl CBC_Blind   CashBoxControl CBC_Blind_By_Value 30,00
//   GetLevels TWL_Current      EmptyCashBox TWD_Notes
//   ErrorManage 41 Atasco de billetes
//   OnErrorDiscard True        IP 10.0.0.7
//
// and the operator's hand in the library's window that an operation has
// open, which a person would use with the mouse:
//
//   press Aceptar Importe      a button by its caption, or any control by
//                              its name (cmdAceptar), or an element of a
//                              control array by its name and index
//                              (ImgCoin(7)): it is clicked
//   wait 1500                  the lines after it wait that long
//
// and `quit`, which ends the program once the lines before it have run.
//
// Names compare without regard to case; a choice is its name or its value.
// The amount stays text: the window reads it in the machine's currency.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standins/pos/core/Till.h"

namespace standins::pos {

struct TillCommand {
  enum class Kind { Operation, OnErrorDiscard, IP, Press, Wait, Quit };
  Kind kind = Kind::Operation;
  Operation operation = Operation::Connect;
  std::string amount;
  std::optional<std::int32_t> choice;  // the mode, level type or device
  std::optional<std::int32_t> errorCode;
  std::string text;  // ErrorManage's description, the IP address, the control pressed
  int waitMs = 0;
  bool on = false;  // OnErrorDiscard
};

// Nothing, with the reason in `error`, for a line that names no operation
// or gives it what it does not take.
std::optional<TillCommand> parseTillCommand(std::string_view line, std::string& error);

}  // namespace standins::pos
