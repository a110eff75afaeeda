#pragma once
// The rows KOTPRINT prints from: a line of the work table, and the
// double-height and buzzer settings of its centre's own row.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kitchenprint/core/ColumnValues.h"
#include "kitchenprint/core/TicketLayout.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

using platform::errors::RunTimeError;
using printchannel::SecuenciaControl;

// Columns 1 to 25 of both line tables, in their order; `Nº registro` is the
// work table's own.
enum LineColumn : size_t {
  kCentre,
  kRoom,
  kTable,
  kDishCode,
  kCentreDescription,
  kPort,
  kSerialSettings,
  kFeedAfter,
  kCut,
  kCutSequence1,
  kCutSequence2,
  kCutSequence3,
  kCutSequence4,
  kCutSequence5,
  kDish,
  kUnits,
  kWaiter,
  kTime,
  kDirect,
  kPrinter,
  kPrinterNumber,
  kFont,
  kCourse,
  kFeedBefore,
  kDiners,
  kLineColumns
};

inline constexpr std::array<std::string_view, kLineColumns> kLineColumnNames = {"Centro",
                                                                                "Salón",
                                                                                "Mesa",
                                                                                "Plato",
                                                                                "Descripción centro",
                                                                                "Puerto impresora",
                                                                                "Parametros serie",
                                                                                "Nº líneas avance",
                                                                                "Corte automático",
                                                                                "Secuencia corte 1",
                                                                                "Secuencia corte 2",
                                                                                "Secuencia corte 3",
                                                                                "Secuencia corte 4",
                                                                                "Secuencia corte 5",
                                                                                "Descripción plato",
                                                                                "Unidades",
                                                                                "Camarero",
                                                                                "Hora",
                                                                                "Impresión directa al puerto",
                                                                                "Impresora",
                                                                                "NumImpre",
                                                                                "Fuente",
                                                                                "Orden servicio",
                                                                                "AvancePrevioAImpresion",
                                                                                "Comensales"};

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

// Reads work lines from the rows of one record set of a line table, its
// columns found once.
class WorkLineReader {
 public:
  explicit WorkLineReader(const platform::jet::Recordset& rs);

  // Everything a line needs to print: a Null in a column that allows none is
  // error 94, a course above 6 error 9, a sequence value outside 0 to 255
  // error 5. A Null in the cut sequence adds no byte, as the table-change
  // notice reads the same centre columns: a centre stored with a shorter
  // sequence still gets its tickets. Reads a row being added as well (the
  // values set so far).
  bool read(WorkLine& line, RunTimeError& error) const;

 private:
  Column column(LineColumn c) const { return {kLineColumnNames[c], indexes_[c]}; }

  const platform::jet::Recordset& rs_;
  std::array<int, kLineColumns> indexes_;
  SequenceColumns cutSequence_;
};

struct CentreSettings {
  int16_t doubleHeight = 0, buzzer = 0;
  SecuenciaControl doubleHeightOn, buzzerSequence, doubleHeightOff;
};

// From the current row of `Centros de preparación`.
bool readCentreSettings(const platform::jet::Recordset& rs, CentreSettings& centre, RunTimeError& error);

}  // namespace kitchenprint
