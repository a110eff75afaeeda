/*
 * Copies each pending line, with its repeats, into the work table and deletes it from Comancenpre.
 * TrasladarComandas opens an outer transaction and runs Move::all, which gives each line a nested
 * one, so a bad line can be undone without losing those before it. line() returns an Outcome that
 * decides between commit and rollback. Two errors travel side by side: `problem` concerns a single
 * line and the run goes on, `error` ends the loop.
 */
#include "kitchenprint/core/PendingLines.h"

#include <array>
#include <map>
#include <memory>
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

// The centre's printer columns, which a repeated copy takes from its target.
constexpr std::array<LineColumn, 14> kPrinterColumns = {
    kPort,         kSerialSettings, kFeedAfter, kCut,     kCutSequence1,  kCutSequence2, kCutSequence3,
    kCutSequence4, kCutSequence5,   kDirect,    kPrinter, kPrinterNumber, kFont,         kFeedBefore};

// What a repeated copy keeps of the line.
constexpr std::array<LineColumn, 9> kKeptColumns = {kRoom,   kTable, kDishCode, kDish,  kUnits,
                                                    kWaiter, kTime,  kCourse,   kDiners};

// Read in this order, one copy for each numeric value whose centre exists. The same code in two
// columns gives two copies.
constexpr std::array<std::string_view, 3> kRepeatColumns = {"RepetirEnCentro", "RepetirEnCentro2", "RepetirEnCentro3"};

constexpr const char* kCentreByCode = "SELECT * FROM [Centros de preparación] WHERE [Código]=?";

bool copy(const Recordset& from, const Column& fromColumn, Recordset& to, std::string_view toColumn,
          RunTimeError& error) {
  const Value* v = columnValue(from, fromColumn, error);
  return v && to.setField(toColumn, *v, error);
}

// Moved commits the line's transaction; the other three roll it back. Unprintable is also reported
// through the host, Gone is passed over without a message, and Failed alone ends the loop.
enum class Outcome { Moved, Unprintable, Gone, Failed };

class Move {
 public:
  Move(Recordset& comancenpre, Recordset& work, Database& both, Host& host)
      : comancenpre_(comancenpre), work_(work), both_(both), host_(host), check_(work) {
    // Positions are looked up once here, so the loop in line() need not search by name for each
    // row. A negative position in workFields_ makes line() set that column by name instead.
    for (size_t i = 0; i < kLineColumns; ++i) {
      lineFields_[i] = comancenpre.fieldIndex(kLineColumnNames[i]);
      workFields_[i] = work.fieldIndex(kLineColumnNames[i]);
    }
  }

  bool all(RunTimeError& error) {
    while (!comancenpre_.eof()) {
      if (!both_.beginTrans(error)) return false;
      RunTimeError problem;
      const Outcome outcome = line(problem, error);
      if (outcome == Outcome::Moved) {
        // This closes the nested level only; the outer commit in TrasladarComandas settles all the
        // lines together.
        if (!both_.commitTrans(error)) return false;
      } else {
        RunTimeError rollbackError;
        // After Failed, `error` already holds the cause, so a rollback that fails too must not
        // overwrite it. After Unprintable or Gone the rollback's own error is the first real
        // failure and is passed on.
        if (!both_.rollback(rollbackError)) {
          if (outcome != Outcome::Failed) error = rollbackError;
          return false;
        }
      }
      if (outcome == Outcome::Failed) return false;
      if (outcome == Outcome::Unprintable) host_.report(unprintableText(problem));
      // The set advances whatever became of the line, so one that stays pending is not tried again
      // in this run.
      if (!comancenpre_.moveNext(error)) return false;
    }
    return true;
  }

 private:
  // Reads the number from the current record, so it has to be called before moveNext. An error in
  // that read is dropped, as the message matters more than its number.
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
    // The reader works on the row still being built in work_, so a bad row is cancelled before it
    // is stored. Rows already stored for the same line go with the rollback in all().
    WorkLine check;
    if (!check_.read(check, problem)) {
      work_.cancelUpdate();
      return Outcome::Unprintable;
    }
    return work_.update(error) ? Outcome::Moved : Outcome::Failed;
  }

  // The row of a centre (none when the set is empty). The move holds the
  // database's write lock, so no centre changes during it: each is read once.
  Recordset* centre(int16_t code, RunTimeError& error) {
    // The first request for a code inserts an empty pointer, which the query then fills. Null
    // afterwards means the query failed; a centre that does not exist gives an open set at eof,
    // which is kept as well. The map owns the sets, so the returned pointer is good only while
    // this Move lives.
    auto& known = centres_[code];
    if (!known) known = both_.openRecordset(kCentreByCode, {Value(code)}, error);
    return known.get();
  }

  // RepetirLinea: one copy of the line for the centre `code`, if it exists.
  Outcome RepetirLinea(int16_t code, RunTimeError& problem, RunTimeError& error) {
    Recordset* target = centre(code, error);
    if (!target) return Outcome::Failed;
    if (target->eof()) return Outcome::Moved;  // no such centre: no copy
    if (!work_.addNew(error) || !work_.setField(kLineColumnNames[kCentre], Value(code), error) ||
        !copy(*target, "Descripción", work_, "Descripción centro", error))
      return Outcome::Failed;
    for (const LineColumn c : kPrinterColumns)
      if (!copy(*target, kLineColumnNames[c], work_, kLineColumnNames[c], error)) return Outcome::Failed;
    // These values come from the pending line itself, which is still the current record because
    // line() deletes it only after its last copy.
    for (const LineColumn c : kKeptColumns)
      if (!copy(comancenpre_, {kLineColumnNames[c], lineFields_[c]}, work_, kLineColumnNames[c], error))
        return Outcome::Failed;
    return store(problem, error);
  }

  // Stores the line's own row, then its copies, then deletes the line. For a line of centre 1
  // whose repeat columns hold 2, Null and 3, rows for 1, 2 and 3 are stored; if the row for 3 does
  // not pass the check, those for 1 and 2 are rolled back too.
  Outcome line(RunTimeError& problem, RunTimeError& error) {
    if (!work_.addNew(error)) return Outcome::Failed;
    for (size_t i = 0; i < kLineColumns; ++i) {
      const Value* v = columnValue(comancenpre_, {kLineColumnNames[i], lineFields_[i]}, error);
      if (!v) return Outcome::Failed;
      if (!(workFields_[i] >= 0 ? work_.setField(workFields_[i], *v, error)
                                : work_.setField(kLineColumnNames[i], *v, error)))
        return Outcome::Failed;
    }
    if (const Outcome stored = store(problem, error); stored != Outcome::Moved) return stored;

    int16_t ownCode = 0;
    if (!readInt16(comancenpre_, {kLineColumnNames[kCentre], lineFields_[kCentre]}, ownCode, error))
      return Outcome::Failed;
    Recordset* own = centre(ownCode, error);
    if (!own) return Outcome::Failed;
    if (!own->eof()) {
      for (auto column : kRepeatColumns) {
        Value value;
        if (!own->field(column, value, error)) return Outcome::Failed;
        if (!value.isNumeric()) continue;  // Null, empty or a word: no repetition
        int16_t code = 0;
        // A number outside the 16-bit range, such as 40000, puts its reason in `problem`, and the
        // line stays pending.
        if (!value.toInt16(code, problem)) return Outcome::Unprintable;
        if (const Outcome copied = RepetirLinea(code, problem, error); copied != Outcome::Moved) return copied;
      }
    }
    // The delete comes last and also shows whether the line was still there. If another program
    // took it first, Gone makes all() roll back the rows just stored, so they do not print.
    if (comancenpre_.deleteRecord(error)) return Outcome::Moved;
    return error.number == platform::jet::jeterrors::kRecordDeleted ? Outcome::Gone : Outcome::Failed;
  }

  Recordset& comancenpre_;
  Recordset& work_;
  Database& both_;
  Host& host_;
  WorkLineReader check_;
  // The positions of the line columns in the two sets.
  std::array<int, kLineColumns> lineFields_, workFields_;
  std::map<int16_t, std::unique_ptr<Recordset>> centres_;
};

}  // namespace

bool TrasladarComandas(Recordset& comancenpre, Recordset& work, Database& both, Host& host, RunTimeError& error) {
  if (!both.beginTrans(error)) return false;
  RunTimeError failure;
  const bool moved = Move(comancenpre, work, both, host).all(failure);
  // What moved before a failure is committed all the same.
  RunTimeError commitFailure;
  const bool committed = both.commitTrans(commitFailure);
  // The rollback's error is dropped so that the commit's own reaches the caller.
  if (!committed) {
    RunTimeError ignored;
    both.rollback(ignored);
  }
  // If both the move and the commit failed, the move's error is the one returned, since it came
  // first.
  if (!moved) {
    error = failure;
    return false;
  }
  if (!committed) error = commitFailure;
  return committed;
}

}  // namespace kitchenprint
