#pragma once
// The rows KOTPRINT prints from: a line of the work table, and the
// double-height and buzzer settings of its centre's own row.
#include <cstdint>
#include <optional>
#include <string>

#include "kitchenprint/core/TicketLayout.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

using platform::errors::RunTimeError;
using printchannel::SecuenciaControl;

struct WorkLine {
  int16_t centre = 0, room = 0, table = 0;
  std::string centreDescription, port, serialSettings;
  int16_t feedAfter = 0, feedBefore = 0, cut = 0;
  SecuenciaControl cutSequence;
  std::string dish;
  double units = 0;
  int16_t waiter = 0;
  std::optional<TimeOfDay> time;
  int16_t direct = 0;
  std::string printer, font;       // a Null device name reads as empty
  int16_t course = 0, diners = 0;  // Null diners read as 0
};

// Everything a line needs to print: a Null in a column that allows none is
// error 94, a course above 6 error 9, a sequence value outside 0 to 255
// error 5. Reads a row being added as well (the values set so far).
bool readWorkLine(const platform::jet::Recordset& rs, WorkLine& line, RunTimeError& error);

struct CentreSettings {
  int16_t doubleHeight = 0, buzzer = 0;
  SecuenciaControl doubleHeightOn, buzzerSequence, doubleHeightOff;
};

// From the current row of `Centros de preparación`.
bool readCentreSettings(const platform::jet::Recordset& rs, CentreSettings& centre, RunTimeError& error);

}  // namespace kitchenprint
