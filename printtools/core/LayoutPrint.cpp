/*
 * Prints an invoice whose data, positions, printer and font come from the tables of a database.
 * Invoice::run reads the settings, layOut builds all pages in memory as placed items, and only
 * then does print send them, so bad data stops the run before anything is printed. layOut begins
 * each page with ImpreCab, fills it with rows and gives the last page to footer. Positions are in
 * character cells, matching the scale that run sets on the printer.
 */
#include "printtools/core/LayoutPrint.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/JetErrors.h"
#include "platform/printing/PrintPicture.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/GeneralDate.h"
#include "printtools/core/TextFile.h"

namespace printtools {

namespace {

using platform::jet::Database;
using platform::jet::Recordset;
using platform::jet::Value;
using platform::printing::PrintPicture;
using printchannel::CanalImpresora;
using printchannel::ChannelKind;

constexpr double kCellWidth = 120;   // twips: 1/12 inch
constexpr double kCellHeight = 240;  // twips: 1/6 inch
// No page measures more than 200 inches a side (the most a PDF page, what
// the spooler prints from, may measure): a place further out is on no page.
constexpr double kMostColumns = 200 * 12;
constexpr double kMostRows = 200 * 6;

// One thing placed on a page, in character cells.
struct Item {
  double x = 0, y = 0;
  std::string text;
  bool bold = false;
  // Such an item carries no text; print draws logo_ at its place.
  bool logo = false;
};
using Page = std::vector<Item>;

// What the Null of a value turns into when its form allows one.
enum class IfNull { Fails, Blank, Nothing };

class Invoice {
 public:
  explicit Invoice(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    std::filesystem::path file;
    if (findFile(folder_, "LogoF.BMP", file) && !(logo_ = PrintPicture::load(file, error))) return false;
    if (findFile(folder_, "MargenFac.TXT", file) && !readFirstNumber(file, logoColumn_, error)) return false;
    db_ = platform::jet::DBEngine::openDatabase(platform::winpath::inFolder(folder_, "DATImprefac.MDB"), error);
    if (!db_) return false;

    int32_t bodyStart = 0, bodyRows = 0, numImpre = 0, fontSize = 0;
    std::string fontName;
    std::unique_ptr<Recordset> rs;
    if (!firstRow("PosicionCuerpo", rs, error) || !whole(*rs, "ComienzoCuerpo", bodyStart, error) ||
        !whole(*rs, "NumLineasCuerpo", bodyRows, error))
      return false;
    auto& printer = canal_.printer();
    if (!firstRow("ImpresoraSeleccionada", rs, error) || !whole(*rs, "NumImpreSel", numImpre, error) ||
        !printer.selectByNumber(numImpre, error))
      return false;
    // Set once the printer is chosen, so that positions can be given as columns and rows: row 6 is
    // 6 * 240 = 1440 twips, one inch down.
    printer.setScale(kCellWidth, kCellHeight);
    if (!firstRow("FuenteSel", rs, error) || !text(*rs, "NombreFont", IfNull::Fails, fontName, error) ||
        !whole(*rs, "TamañoFont", fontSize, error))
      return false;
    printer.setFontName(fontName);
    printer.setFontSize(fontSize);

    std::vector<Page> pages;
    return layOut(bodyStart, bodyRows, pages, error) && print(pages, error);
  }

 private:
  // ---- reading ----
  bool firstRow(const char* table, std::unique_ptr<Recordset>& rs, RunTimeError& error) {
    // Needs db_ open, which run sees to first. The table name goes into the SQL as it stands, so
    // pass only fixed names. An empty table is an error, which lets callers read fields straight
    // away.
    rs = db_->openRecordset(std::string("SELECT * FROM ") + table, error);
    if (!rs) return false;
    if (rs->eof()) {
      error = platform::jet::jetError(platform::jet::jeterrors::kNoCurrentRecord, table);
      return false;
    }
    return true;
  }

  static bool whole(const Recordset& rs, std::string_view column, int32_t& out, RunTimeError& error) {
    Value v;
    return rs.field(column, v, error) && v.toInt32(out, error);
  }

  // A position that may be empty: nothing when it is.
  static bool optionalNumber(const Recordset& rs, std::string_view column, std::optional<double>& out,
                             RunTimeError& error) {
    Value v;
    if (!rs.field(column, v, error)) return false;
    // Cleared before the Null test, so an empty column cannot leave an older value behind.
    out.reset();
    if (v.isNull()) return true;
    double d = 0;
    if (!v.toDouble(d, error)) return false;
    out = d;
    return true;
  }

  // A value as text: as stored, a number in its plain decimal form with the
  // regional decimal separator.
  bool text(const Recordset& rs, std::string_view column, IfNull ifNull, std::string& out, RunTimeError& error) {
    Value v;
    if (!rs.field(column, v, error)) return false;
    if (v.isNull()) {
      if (ifNull == IfNull::Fails) {
        error = platform::errors::runTimeError(platform::errors::kInvalidUseOfNull);
        return false;
      }
      // Blank gives one space, Nothing an empty text.
      out = ifNull == IfNull::Blank ? " " : "";
      return true;
    }
    out = v.textOr("");
    // Only real numbers are changed; a point inside a stored text stays. With a comma as the
    // separator, 12.5 becomes "12,5".
    if (v.isReal()) {
      const size_t point = out.find('.');
      if (point != std::string::npos) out.replace(point, 1, host_.decimalSeparator());
    }
    return true;
  }

  // An item at its place; a place that no page can hold is an overflow.
  static bool place(Page& page, Item item, RunTimeError& error) {
    // Written as a negated "<=" so that a NaN, for which each comparison is false, is refused as
    // well. The limits are 2400 columns and 1200 rows, on either side of 0.
    if (!(std::fabs(item.x) <= kMostColumns && std::fabs(item.y) <= kMostRows)) {
      error = platform::errors::runTimeError(platform::errors::kOverflow);
      return false;
    }
    page.push_back(std::move(item));
    return true;
  }

  // ---- the header block ----
  bool ImpreCab(Page& page, RunTimeError& error) {
    // Each name is a column of DatosCabecera and, with X or Y added, two columns of POSCabecera:
    // "Mesa" is placed by MesaX and MesaY. `at` and `texts` are filled in this order, so one index
    // joins a position with its text.
    static constexpr const char* kItems[] = {"NumeroFactura", "Fecha",     "Hora",      "CodigoCliente",
                                             "NombreCliente", "NIF",       "Direccion", "Poblacion",
                                             "CodigoPostal",  "Provincia", "Mesa",      "Camarero"};
    std::unique_ptr<Recordset> places, values;
    if (!firstRow("POSCabecera", places, error) || !firstRow("DatosCabecera", values, error)) return false;
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const char* item : kItems) {
      int32_t x = 0, y = 0;
      if (!whole(*places, std::string(item) + "X", x, error) || !whole(*places, std::string(item) + "Y", y, error))
        return false;
      at.emplace_back(x, y);
    }
    std::vector<std::string> texts;
    for (const char* item : kItems) {
      const std::string name = item;
      std::string t;
      if (name == "Fecha" || name == "Hora") {
        Value v;
        DateTime when;
        // dateTimeOf refuses Null, so an invoice without its date or its time fails here.
        if (!values->field(name, v, error) || !dateTimeOf(v, when, error)) return false;
        t = generalDate(when, host_);
      } else if (name == "CodigoCliente") {
        // The sign is turned in 64 bits below, because -2147483648 has no positive 32-bit form. 15
        // gives " 15 " and -15 gives "-15 ".
        int32_t code = 0;
        if (!whole(*values, name, code, error)) return false;
        // The numeric print form: a blank or a minus sign before, a blank after.
        t = (code < 0 ? "-" : " ") + std::to_string(code < 0 ? -int64_t(code) : int64_t(code)) + " ";
      } else {
        // These two may not be Null; the other plain texts turn into a blank.
        const bool required = name == "NumeroFactura" || name == "CodigoPostal";
        if (!text(*values, name, required ? IfNull::Fails : IfNull::Blank, t, error)) return false;
      }
      texts.push_back(std::move(t));
    }
    // Placed first, so print draws it before the page's texts.
    if (logo_ && !place(page, {double(logoColumn_), 0, {}, false, true}, error)) return false;
    // A row of 0 or less leaves the item out, though its value was still read and had to be valid.
    for (size_t i = 0; i < texts.size(); ++i)
      if (at[i].second > 0 && !place(page, {double(at[i].first), double(at[i].second), texts[i]}, error)) return false;
    return true;
  }

  // ---- the body and the footer ----
  bool layOut(int32_t bodyStart, int32_t bodyRows, std::vector<Page>& pages, RunTimeError& error) {
    static constexpr const char* kColumns[] = {"Referencia", "Descripcion", "Cantidad", "Precio", "Importe"};
    // The first page gets its header here; firstPage keeps the loop below from adding another page
    // for the first row.
    pages.emplace_back();
    if (!ImpreCab(pages.back(), error)) return false;

    std::unique_ptr<Recordset> rs;
    if (!firstRow("POSLineas", rs, error)) return false;
    std::optional<double> columnX[5];
    for (size_t i = 0; i < 5; ++i)
      if (!optionalNumber(*rs, std::string(kColumns[i]) + "X", columnX[i], error)) return false;
    // Opened ahead of the rows, so missing footer positions fail before the body is laid out.
    std::unique_ptr<Recordset> pie;
    if (!firstRow("POSPie", pie, error)) return false;

    // Reuses rs, which is possible because the column positions were already copied into columnX.
    if (!firstRow("DatosLineas", rs, error)) return false;
    // Starts as a full page, so the first row sets the count and y. With bodyRows 2, rows 1 and 2
    // share a page, and row 3 raises the count to 3 and opens the next. With bodyRows 0 or less,
    // each row gets a page of its own.
    int64_t rowCount = bodyRows;
    bool firstPage = true;
    // 64 bits, as is rowCount, so that counting up from the largest 32-bit number does not
    // overflow.
    int64_t y = bodyStart;
    while (!rs->eof()) {
      if (++rowCount > bodyRows) {
        if (firstPage) {
          firstPage = false;
        } else {
          pages.emplace_back();
          if (!ImpreCab(pages.back(), error)) return false;
        }
        rowCount = 1;
        y = bodyStart;
      }
      for (size_t i = 0; i < 5; ++i) {
        std::string t;
        // Read even when the column is not printed, so a Null in any of the five columns fails.
        if (!text(*rs, kColumns[i], IfNull::Fails, t, error)) return false;
        // A column whose X is empty, 0 or less is left out.
        if (columnX[i] && *columnX[i] > 0 && !place(pages.back(), {*columnX[i], double(y), t}, error)) return false;
      }
      ++y;
      if (!rs->moveNext(error)) return false;
    }
    return footer(*pie, pages.back(), error);
  }

  bool footer(const Recordset& places, Page& page, RunTimeError& error) {
    struct FooterItem {
      const char* name;
      IfNull ifNull;
    };
    // The four names ending in 2 may be Null and then give an empty text; a Null in one of the
    // others is an error.
    static constexpr FooterItem kItems[] = {
        {"BaseImponible1", IfNull::Fails}, {"PorCeIVA1", IfNull::Fails},         {"CuotaIVA1", IfNull::Fails},
        {"TotalConIVA1", IfNull::Fails},   {"BaseImponible2", IfNull::Nothing},  {"PorCeIVA2", IfNull::Nothing},
        {"CuotaIVA2", IfNull::Nothing},    {"TotalConIVA2", IfNull::Nothing},    {"TotalBaseImponible", IfNull::Fails},
        {"TotalCuotaIVA", IfNull::Fails},  {"TotalFacturaConIVA", IfNull::Fails}};
    std::unique_ptr<Recordset> values;
    if (!firstRow("DatosPie", values, error)) return false;
    for (const auto& item : kItems) {
      const std::string name = item.name;
      std::optional<double> x, y;
      std::string t;
      if (!optionalNumber(places, name + "X", x, error) || !optionalNumber(places, name + "Y", y, error) ||
          !text(*values, name, item.ifNull, t, error))
        return false;
      // An item needs both positions and a row above 0 to be printed. The last value sets bold,
      // which only TotalFacturaConIVA gets.
      if (x && y && *y > 0 && !place(page, {*x, *y, t, name == "TotalFacturaConIVA"}, error)) return false;
    }
    return true;
  }

  // ---- printing: one print job per page ----
  bool print(const std::vector<Page>& pages, RunTimeError& error) {
    auto& printer = canal_.printer();
    for (const Page& page : pages) {
      for (const Item& item : page) {
        if (item.logo) {
          if (!printer.drawPicture(item.x, item.y, *logo_, error)) return false;
          continue;
        }
        // Each text sets its own position, so it does not matter where the write before it left
        // off.
        printer.setCurrentX(item.x);
        printer.setCurrentY(item.y);
        if (item.bold) printer.setFontBold(true);
        if (!canal_.EscribirLinea(ChannelKind::ImpresoraSistema, item.text, error)) return false;
        // Switched off again at once, so that bold does not carry over to the next item or page.
        if (item.bold) printer.setFontBold(false);
      }
      // Closing ends this page's print job; the next page's first item begins a new one.
      if (!canal_.CerrarCanal(ChannelKind::ImpresoraSistema, error)) return false;
    }
    return true;
  }

  ToolHost& host_;
  std::filesystem::path folder_;
  std::shared_ptr<PrintPicture> logo_;
  // Stays 0, the left edge, when there is no MargenFac.TXT.
  int logoColumn_ = 0;
  std::unique_ptr<Database> db_;
  CanalImpresora canal_;
};

}  // namespace

std::string runTimeErrorReport(const RunTimeError& error) {
  return "Se ha producido el error '" + std::to_string(error.number) + "' en tiempo de ejecución:\n\n" +
         error.description;
}

int runLayoutPrint(ToolHost& host) {
  // The failure is reported here through the host and not through runTool; the exit code is 0 on
  // success and 1 after the message.
  Invoice invoice(host);
  RunTimeError error;
  if (invoice.run(error)) return 0;
  host.message(kLayoutPrint, runTimeErrorReport(error));
  return 1;
}

}  // namespace printtools
