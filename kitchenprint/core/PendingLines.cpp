#include "kitchenprint/core/PendingLines.h"

#include <array>
#include <string_view>

#include "kitchenprint/core/ColumnValues.h"
#include "kitchenprint/core/GeneralError.h"
#include "kitchenprint/core/WorkRows.h"
#include "platform/jet/JetErrors.h"

namespace kitchenprint {

using platform::jet::Database;
using platform::jet::Recordset;
using platform::jet::Value;

namespace {

// Columns 1 to 25 of both line tables, in their order; `Nº registro` is the
// work table's own.
constexpr std::array<std::string_view, 25> kLineColumns = {"Centro",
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

// The centre's printer columns, which a repeated copy takes from its target.
constexpr std::array<std::string_view, 14> kPrinterColumns = {"Puerto impresora",
                                                              "Parametros serie",
                                                              "Nº líneas avance",
                                                              "Corte automático",
                                                              "Secuencia corte 1",
                                                              "Secuencia corte 2",
                                                              "Secuencia corte 3",
                                                              "Secuencia corte 4",
                                                              "Secuencia corte 5",
                                                              "Impresión directa al puerto",
                                                              "Impresora",
                                                              "NumImpre",
                                                              "Fuente",
                                                              "AvancePrevioAImpresion"};

// What a repeated copy keeps of the line.
constexpr std::array<std::string_view, 9> kKeptColumns = {
    "Salón", "Mesa", "Plato", "Descripción plato", "Unidades", "Camarero", "Hora", "Orden servicio", "Comensales"};

constexpr std::array<std::string_view, 3> kRepeatColumns = {"RepetirEnCentro", "RepetirEnCentro2", "RepetirEnCentro3"};

constexpr const char* kCentreByCode = "SELECT * FROM [Centros de preparación] WHERE [Código]=?";

bool copy(const Recordset& from, std::string_view fromColumn, Recordset& to, std::string_view toColumn,
          RunTimeError& error) {
  Value v;
  return from.field(fromColumn, v, error) && to.setField(toColumn, std::move(v), error);
}

enum class Outcome { Moved, Unprintable, Gone, Failed };

class Move {
 public:
  Move(Recordset& comancenpre, Database& datos, Recordset& work, Database& transi, Host& host)
      : comancenpre_(comancenpre), datos_(datos), work_(work), transi_(transi), host_(host) {}

  bool all(RunTimeError& error) {
    while (!comancenpre_.eof()) {
      if (!transi_.beginTrans(error)) return false;
      RunTimeError problem;
      const Outcome outcome = line(problem, error);
      if (outcome == Outcome::Moved) {
        if (!transi_.commitTrans(error)) return false;
      } else {
        RunTimeError rollbackError;
        if (!transi_.rollback(rollbackError)) {
          if (outcome != Outcome::Failed) error = rollbackError;
          return false;
        }
      }
      if (outcome == Outcome::Failed) return false;
      if (outcome == Outcome::Unprintable) host_.report(unprintableText(problem));
      if (!comancenpre_.moveNext(error)) return false;
    }
    return true;
  }

 private:
  std::string unprintableText(const RunTimeError& problem) const {
    Value number;
    RunTimeError ignored;
    comancenpre_.field("Nº registro", number, ignored);
    return "La línea " + number.textOr("?") +
           " de Comancenpre no se puede imprimir y queda pendiente: " + generalErrorText(problem);
  }

  // Stores the row being added to the work table if it could print;
  // Unprintable with the reason in `problem` otherwise.
  Outcome store(RunTimeError& problem, RunTimeError& error) {
    WorkLine check;
    if (!readWorkLine(work_, check, problem)) {
      work_.cancelUpdate();
      return Outcome::Unprintable;
    }
    return work_.update(error) ? Outcome::Moved : Outcome::Failed;
  }

  // RepetirLinea: one copy of the line for the centre `code`, if it exists.
  Outcome repetirLinea(int16_t code, RunTimeError& problem, RunTimeError& error) {
    auto target = datos_.openRecordset(kCentreByCode, {Value(code)}, error);
    if (!target) return Outcome::Failed;
    if (target->eof()) return Outcome::Moved;  // no such centre: no copy
    if (!work_.addNew(error) || !work_.setField("Centro", Value(code), error) ||
        !copy(*target, "Descripción", work_, "Descripción centro", error))
      return Outcome::Failed;
    for (auto column : kPrinterColumns)
      if (!copy(*target, column, work_, column, error)) return Outcome::Failed;
    for (auto column : kKeptColumns)
      if (!copy(comancenpre_, column, work_, column, error)) return Outcome::Failed;
    return store(problem, error);
  }

  Outcome line(RunTimeError& problem, RunTimeError& error) {
    if (!work_.addNew(error)) return Outcome::Failed;
    for (auto column : kLineColumns)
      if (!copy(comancenpre_, column, work_, column, error)) return Outcome::Failed;
    if (const Outcome stored = store(problem, error); stored != Outcome::Moved) return stored;

    int16_t centre = 0;
    if (!readInt16(comancenpre_, "Centro", centre, error)) return Outcome::Failed;
    auto own = datos_.openRecordset(kCentreByCode, {Value(centre)}, error);
    if (!own) return Outcome::Failed;
    if (!own->eof()) {
      for (auto column : kRepeatColumns) {
        Value value;
        if (!own->field(column, value, error)) return Outcome::Failed;
        if (!value.isNumeric()) continue;  // Null, empty or a word: no repetition
        int16_t code = 0;
        if (!value.toInt16(code, problem)) return Outcome::Unprintable;
        if (const Outcome copied = repetirLinea(code, problem, error); copied != Outcome::Moved) return copied;
      }
    }
    if (comancenpre_.deleteRecord(error)) return Outcome::Moved;
    return error.number == platform::jet::jeterrors::kRecordDeleted ? Outcome::Gone : Outcome::Failed;
  }

  Recordset& comancenpre_;
  Database& datos_;
  Recordset& work_;
  Database& transi_;
  Host& host_;
};

}  // namespace

bool trasladarComandas(Recordset& comancenpre, Database& datos, Recordset& work, Database& transi, Host& host,
                       RunTimeError& error) {
  if (!transi.beginTrans(error)) return false;
  if (!datos.beginTrans(error)) {
    RunTimeError ignored;
    transi.rollback(ignored);
    return false;
  }
  RunTimeError failure;
  const bool moved = Move(comancenpre, datos, work, transi, host).all(failure);
  // The work table first: a stop between the two commits leaves a line in
  // both tables, to be printed twice, never in neither.
  RunTimeError commitFailure;
  bool committed = transi.commitTrans(commitFailure);
  if (committed) {
    committed = datos.commitTrans(commitFailure);
  } else {
    RunTimeError ignored;
    datos.rollback(ignored);
  }
  if (!moved) {
    error = failure;
    return false;
  }
  if (!committed) error = commitFailure;
  return committed;
}

}  // namespace kitchenprint
