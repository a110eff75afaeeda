/*
 * Reads and writes the drawing rows of one room. Every operation goes through a freshly opened
 * database and passes its values as parameters; most then walk or edit a recordset, while clearing
 * a room runs one statement. Readers empty their output first and treat a room or key without rows
 * as success, so the return value tells only of failures and the output tells whether something
 * was found. Rows become objects through one shared reader, and new rows go through one shared
 * writer.
 */
#include "roomplan/core/DrawingStore.h"

#include "platform/jet/Database.h"
#include "roomplan/core/Numbers.h"
#include "roomplan/core/ObjectKey.h"

namespace roomplan {

using platform::jet::Database;
using platform::jet::DBEngine;
using platform::jet::Recordset;
using platform::jet::Value;

namespace {

const char* const kRoomRows = "SELECT * FROM Salones_Def WHERE [Salón]=?";
const char* const kOneObject = "SELECT * FROM Salones_Def WHERE [Salón]=? AND Objeto=?";

// Opens the database and then the recordset; null means that error holds the cause. The source may
// be a SELECT or a bare table name, as addRow uses. The database handle is local and goes out of
// scope on return, so callers hold only the recordset.
std::unique_ptr<Recordset> query(const std::filesystem::path& file, std::string_view source,
                                 const std::vector<Value>& parameters, RunTimeError& error) {
  auto db = DBEngine::openDatabase(file, error);
  if (!db) return nullptr;
  return db->openRecordset(source, parameters, error);
}

// A column that cannot be read, holds Null or does not convert gives none. The error is dropped on
// purpose, leaving the caller to decide whether the value was needed.
std::optional<double> number(const Recordset& rows, std::string_view column) {
  Value value;
  RunTimeError ignored;
  double out = 0;
  if (!rows.field(column, value, ignored) || value.isNull() || !value.toDouble(out, ignored)) return std::nullopt;
  return out;
}

std::optional<std::string> text(const Recordset& rows, std::string_view column) {
  Value value;
  RunTimeError ignored;
  std::string out;
  if (!rows.field(column, value, ignored) || value.isNull() || !value.toText(out, ignored)) return std::nullopt;
  return out;
}

// Only -1 counts as on, the value that addText writes; Null or any other number is off, because an
// empty optional never equals -1.
bool isOn(const Recordset& rows, std::string_view column) { return number(rows, column) == -1.0; }

// The current row; false when a value that drawing it needs is missing.
bool readObject(const Recordset& rows, DrawnObject& out) {
  // Every field is filled before the verdict at the end, so the object is usable even when the
  // result is false: readRoom takes its key and findObject keeps it whole.
  out.kind = text(rows, "Tipo").value_or("");
  out.key = text(rows, "Objeto").value_or("");
  const auto x1 = number(rows, "X1"), y1 = number(rows, "Y1"), x2 = number(rows, "X2"), y2 = number(rows, "Y2");
  const auto color = number(rows, "Color");
  out.x1 = x1.value_or(0);
  out.y1 = y1.value_or(0);
  out.x2 = x2.value_or(0);
  out.y2 = y2.value_or(0);
  // addShape and addText store the colour as a signed 32-bit number. Going through 64 bits brings
  // the same bits back: 0x80000005 is stored as -2147483643 and reads as 0x80000005 again.
  out.color = std::uint32_t(std::int64_t(color.value_or(0)));
  out.font = text(rows, "Fuente");
  const auto size = number(rows, "TamFuente");
  out.fontSize = size ? std::optional<int>(int(roundHalfEven(*size))) : std::nullopt;
  out.bold = isOn(rows, "Negrita");
  out.italic = isOn(rows, "Cursiva");
  out.underline = isOn(rows, "Subrayado");
  const auto words = text(rows, "Texto");
  out.text = words.value_or("");
  // A text needs one point only, while a line or rectangle needs both. Other kinds pass without
  // any check, so their missing coordinates stay 0.
  if (out.kind == kTexto) return x1 && y1 && color && words;
  if (out.kind == kLinea || out.kind == kRectangulo) return x1 && y1 && x2 && y2 && color;
  return true;
}

// Appends one row with the given columns; those not listed are left unset. The first column that
// is refused cancels the pending row, so no partly filled row is stored.
bool addRow(const std::filesystem::path& file, const std::vector<std::pair<const char*, Value>>& fields,
            RunTimeError& error) {
  auto rows = query(file, "Salones_Def", {}, error);
  if (!rows || !rows->addNew(error)) return false;
  for (const auto& [column, value] : fields)
    if (!rows->setField(column, value, error)) {
      rows->cancelUpdate();
      return false;
    }
  return rows->update(error);
}

}  // namespace

bool DrawingStore::readRoom(int room, RoomDrawing& out, RunTimeError& error) const {
  out = {};
  auto rows = query(database_, kRoomRows, {Value(room)}, error);
  if (!rows) return false;
  // An empty result is settled before moveFirst, so a room without rows is an empty drawing and
  // not an error.
  if (rows->recordCount() == 0) return true;
  if (!rows->moveFirst(error)) return false;
  for (; !rows->eof(); rows->moveNext(error)) {
    DrawnObject object;
    // The object is moved only when it is usable, so its key is still intact for the other branch.
    if (readObject(*rows, object))
      out.objects.push_back(std::move(object));
    else
      out.unusableKeys.push_back(object.key);
  }
  return true;
}

bool DrawingStore::greatestKey(int room, std::string_view kind, std::optional<std::string>& key,
                               RunTimeError& error) const {
  key.reset();
  // Keys are compared as text. This gives the highest number only because the digits are padded to
  // three: LINEA_010 sorts above LINEA_009, whereas LINEA_9 would sort above LINEA_10.
  auto rows = query(database_, "SELECT * FROM Salones_Def WHERE [Salón]=? AND Tipo=? ORDER BY Objeto DESC",
                    {Value(room), Value(std::string(kind))}, error);
  if (!rows) return false;
  if (rows->recordCount() == 0) return true;
  if (!rows->moveFirst(error)) return false;
  // A Null key becomes an empty text and not none, so the caller can still tell that rows of the
  // kind exist.
  key = text(*rows, "Objeto").value_or("");
  return true;
}

bool DrawingStore::addShape(int room, std::string_view kind, const std::string& key, double x1, double y1, double x2,
                            double y2, std::uint32_t color, RunTimeError& error) const {
  return addRow(database_,
                {{"Salón", Value(room)},
                 {"Tipo", Value(std::string(kind))},
                 {"Objeto", Value(key)},
                 {"X1", Value(x1)},
                 {"Y1", Value(y1)},
                 {"X2", Value(x2)},
                 {"Y2", Value(y2)},
                 {"COLOR", Value(std::int64_t(std::int32_t(color)))}},
                error);
}

bool DrawingStore::addText(int room, const std::string& key, double x, double y, std::uint32_t color,
                           const std::string& words, const TextStyle& style, RunTimeError& error) const {
  // A text has one point, so X2 and Y2 are written as 0; readObject does not ask for them in this
  // kind.
  std::vector<std::pair<const char*, Value>> fields = {{"Salón", Value(room)},
                                                       {"Tipo", Value(kTexto)},
                                                       {"Objeto", Value(key)},
                                                       {"X1", Value(x)},
                                                       {"Y1", Value(y)},
                                                       {"X2", Value(0)},
                                                       {"Y2", Value(0)},
                                                       {"COLOR", Value(std::int64_t(std::int32_t(color)))},
                                                       {"Texto", Value(words)},
                                                       {"Fuente", Value(style.font)},
                                                       {"TamFuente", Value(style.size)}};
  // A style that is off leaves the column at its default.
  if (style.bold) fields.emplace_back("Negrita", Value(-1));
  if (style.italic) fields.emplace_back("Cursiva", Value(-1));
  if (style.underline) fields.emplace_back("Subrayado", Value(-1));
  return addRow(database_, fields, error);
}

bool DrawingStore::deleteRoom(int room, RunTimeError& error) const {
  auto db = DBEngine::openDatabase(database_, error);
  // The test of the handle comes first, so a failed open returns false with its error and the
  // statement is not run.
  return db && db->execute("DELETE FROM Salones_Def WHERE [Salón]=?", {Value(room)}, error);
}

bool DrawingStore::listKeys(int room, std::vector<std::string>& keys, RunTimeError& error) const {
  keys.clear();
  // The zero-padded numbers make text order match number order within a kind; the kinds themselves
  // follow one another alphabetically.
  auto rows = query(database_, "SELECT * FROM Salones_Def WHERE [Salón]=? ORDER BY Objeto", {Value(room)}, error);
  if (!rows) return false;
  if (rows->recordCount() == 0) return true;
  if (!rows->moveFirst(error)) return false;
  for (; !rows->eof(); rows->moveNext(error)) keys.push_back(text(*rows, "Objeto").value_or(""));
  return true;
}

bool DrawingStore::findObject(int room, const std::string& key, std::optional<DrawnObject>& out,
                              RunTimeError& error) const {
  out.reset();
  auto rows = query(database_, kOneObject, {Value(room), Value(key)}, error);
  if (!rows) return false;
  if (rows->recordCount() == 0) return true;
  if (!rows->moveFirst(error)) return false;
  DrawnObject object;
  // The result is ignored because an object lacking a coordinate must still be found here; its
  // missing numbers are 0.
  readObject(*rows, object);
  out = std::move(object);
  return true;
}

bool DrawingStore::deleteObject(int room, const std::string& key, RunTimeError& error) const {
  auto rows = query(database_, kOneObject, {Value(room), Value(key)}, error);
  if (!rows) return false;
  // Deleting a key that is not there counts as success. If several rows shared the key, only the
  // first would go.
  if (rows->recordCount() == 0) return true;
  return rows->moveFirst(error) && rows->deleteRecord(error);
}

bool DrawingStore::moveObject(int room, const std::string& key, Axis axis, std::int32_t first,
                              std::optional<std::int32_t> second, bool& found, RunTimeError& error) const {
  found = false;
  auto rows = query(database_, kOneObject, {Value(room), Value(key)}, error);
  if (!rows) return false;
  if (rows->recordCount() == 0) return true;
  // Set before the edit begins, so it can be true although the move failed; check the return value
  // before trusting it.
  found = true;
  if (!rows->moveFirst(error) || !rows->edit(error)) return false;
  const bool x = axis == Axis::X;
  // Only the columns of the chosen axis change. Without a second value X2 or Y2 keeps what it
  // held, so moving a line or rectangle as a whole needs both values. A refused column cancels the
  // edit, which keeps one end from moving alone.
  if (!rows->setField(x ? "X1" : "Y1", Value(first), error) ||
      (second && !rows->setField(x ? "X2" : "Y2", Value(*second), error))) {
    rows->cancelUpdate();
    return false;
  }
  return rows->update(error);
}

}  // namespace roomplan
