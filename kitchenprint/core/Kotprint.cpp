#include "kitchenprint/core/Kotprint.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "kitchenprint/core/ColumnValues.h"
#include "kitchenprint/core/GeneralError.h"
#include "kitchenprint/core/KitchenTicket.h"
#include "kitchenprint/core/PendingLines.h"
#include "kitchenprint/core/PrintedLines.h"
#include "kitchenprint/core/WorkRows.h"
#include "platform/codepage/Cp1252.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetErrors.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printchannel/FirstLine.h"

namespace kitchenprint {

namespace fs = std::filesystem;
namespace errors = platform::errors;
using platform::errors::runTimeError;
using platform::jet::Database;
using platform::jet::DBEngine;

namespace {

constexpr const char* kWorkSorted =
    "SELECT * FROM TransiComancenpre ORDER BY Centro, [Salón], Mesa, [Orden servicio], [Nº registro]";
constexpr const char* kComancenpreSorted =
    "SELECT * FROM Comancenpre ORDER BY Comancenpre.Centro, Comancenpre.Salón, Comancenpre.Mesa, "
    "Comancenpre.[Orden servicio], Comancenpre.[Nº registro]";
constexpr int kRetryWaitMs = 250;
constexpr int kMaxRetries = 10;
constexpr int16_t kNoKey = 9999;
constexpr int32_t kNoWaiter = 99999;
constexpr const char* kCentreByCode = "SELECT * FROM [Centros de preparación] WHERE [Código]=?";

// The centre's port file is named by its description: only a plain file name
// in the program folder counts.
bool plainFileName(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// The first field of RutaServidor, read as a comma-separated data field.
std::string firstField(const std::string& line) {
  const size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  if (line[i] == '"') {
    const size_t end = line.find('"', i + 1);
    return line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
  }
  std::string field = line.substr(i, line.find_first_of(",\r", i) - i);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  return field;
}

class Run {
 public:
  Run(std::string commandLine, Host& host) : commandLine_(std::move(commandLine)), host_(host) {}

  int execute() {
    RunTimeError error;
    const bool done = startUp(error) && ImprimirComandas(error);
    if (!done) settleAfterError();
    host_.letEndThrough();
    if (done) return 0;
    host_.showMessage(generalErrorText(error));
    return 1;
  }

 private:
  // ---- start-up ----
  bool readOrderNumber(RunTimeError& error) {
    if (commandLine_.find_first_not_of(' ') == std::string::npos) return true;
    return Value(commandLine_).toInt16(orderNumber_, error);
  }

  bool readServidorDatos(RunTimeError& error) {
    const fs::path file = platform::winpath::inFolder(folder_, "RutaServidor");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line)) {
      error = runTimeError(errors::kInputPastEnd);
      return false;
    }
    servidorDatos_ = platform::cp1252::toUtf8(firstField(line));
    return true;
  }

  bool startUp(RunTimeError& error) {
    if (!readOrderNumber(error)) return false;
    folder_ = platform::winpath::programFolder();
    // Runs on one work table take turns: a run started while another is at
    // work waits here until it has ended, so no line is moved or printed by both.
    transi_ = DBEngine::openDatabase(platform::winpath::inFolder(folder_, "PXTransi.MDB"),
                                     platform::jet::Sharing::Exclusive, error);
    if (!transi_) return false;
    // Rows found here were moved by a run that stopped before printing
    // them: they stay and print with this run's rows.
    if (!transi_->openRecordset(kWorkSorted, error) || !readServidorDatos(error)) return false;
    datos_ = DBEngine::openDatabase(platform::winpath::inFolder(folder_, "PXDatos.MDB"), error);
    if (!datos_ || !movePendingLines(error)) return false;

    auto configuration = datos_->openRecordset("SELECT * FROM [Datos configuración] WHERE [Empresa]=?", {1}, error);
    if (!configuration) return false;
    int16_t omitTime = 0, roomNames = 0;
    if (!readInt16(*configuration, "OmitirHoraCenPre", omitTime, error) ||
        !readInt16(*configuration, "NomSalonEnKOTPRINT", roomNames, error) ||
        !readInt16(*configuration, "ImprimirNombreCamareroEnCentros", waiterNames_, error))
      return false;
    roomNames_ = roomNames != 0;
    ticket_.emplace(channel_, Layout{omitTime != 0, waiterNames_ != 0}, orderNumber_, host_.decimalSeparator(),
                    [this](const std::string& text) { return printerOff(text); });
    printed_.emplace(*transi_, host_);
    return true;
  }

  // The pending lines move on a connection to both files, so that the move
  // commits as one step; a request to end waits until it has.
  bool movePendingLines(RunTimeError& error) {
    auto both = DBEngine::openDatabase(transi_->file(), error);
    if (!both || !both->attach(datos_->file(), error)) return false;
    auto comancenpre = both->openRecordset(kComancenpreSorted, error);
    if (!comancenpre) return false;
    if (comancenpre->eof()) return true;
    auto work = both->openRecordset(kWorkSorted, error);
    if (!work) return false;
    host_.holdOffEnd();
    const bool moved = TrasladarComandas(*comancenpre, *work, *both, host_, error);
    host_.letEndThrough();
    return moved;
  }

  // Waiters and rooms come from the server folder's database when one is set.
  Database* serverData(RunTimeError& error) {
    if (servidorDatos_.empty()) return datos_.get();
    if (!server_) {
      const auto path = platform::winpath::resolve(servidorDatos_ + "PXDatos.MDB");
      if (!path) {
        error = platform::jet::jetError(platform::jet::jeterrors::kFileNotFound, servidorDatos_ + "PXDatos.MDB");
        return nullptr;
      }
      server_ = DBEngine::openDatabase(*path.path, error);
    }
    return server_.get();
  }

  // The first row's text column of a look-up on the server data; nothing without a row.
  bool lookUpText(std::string_view query, int key, std::string_view column, std::optional<std::string>& out,
                  RunTimeError& error) {
    Database* db = serverData(error);
    if (!db) return false;
    auto rs = db->openRecordset(query, {Value(key)}, error);
    if (!rs) return false;
    out.reset();
    if (rs->eof()) return true;
    std::string value;
    if (!readTextOrNull(*rs, column, value, error)) return false;
    out = value;
    return true;
  }

  // ---- a new ticket ----
  // The port file, then the channel and its start sequences.
  bool openTicket(const WorkLine& l, RunTimeError& error) {
    std::string port = l.port;
    if (plainFileName(l.centreDescription)) {
      const fs::path file = platform::winpath::inFolder(folder_, l.centreDescription);
      std::error_code ec;
      if (fs::is_regular_file(file, ec) && !printchannel::readFirstLine(file, port, error)) return false;
    }
    return ticket_->AbrirTicket(port, l, error);
  }

  // A port that is not there is looked for again after a short wait, ten
  // times in a run; a printer that is off is reported until it answers.
  bool openWithRetries(const WorkLine& l, RunTimeError& error) {
    for (;;) {
      RunTimeError failure;
      if (openTicket(l, failure)) return true;
      if (failure.number == errors::kFileNotFound && ++openRetries_ <= kMaxRetries) {
        host_.letEndThrough();  // nothing printed is owed while a port is opened
        host_.sleep(kRetryWaitMs);
        host_.holdOffEnd();
      } else if (failure.number != errors::kPathFileAccess || !ticket_->reportPrinterOff()) {
        error = failure;
        return false;
      }
    }
  }

  // A centre whose row cannot be read, or that has no printer to go to,
  // keeps its lines in the work table; it is reported once and the other
  // centres print.
  bool newTicket(const WorkLine& l, RunTimeError& error) {
    auto rs = datos_->openRecordset(kCentreByCode, {Value(l.centre)}, error);
    if (!rs) return false;
    CentreSettings centre;  // a centre without a row prints without double height or buzzer
    RunTimeError problem;
    if (!rs->eof() && !readCentreSettings(*rs, centre, problem)) {
      ticket_->begin(l.centreDescription, {});
      printable_ = false;
      host_.report("El centro " + l.centreDescription +
                   " no se puede imprimir y sus comandas quedan pendientes: " + generalErrorText(problem));
      return true;
    }
    ticket_->begin(l.centreDescription, centre);
    if (!openWithRetries(l, error)) return false;
    printable_ = ticket_->kind() != ChannelKind::None;
    if (!printable_)
      host_.report("No hay impresora para el centro " + l.centreDescription + ": sus comandas quedan pendientes");
    return true;
  }

  // The room's name when the configuration asks for it, then the header.
  bool blockHeader(const WorkLine& l, RunTimeError& error) {
    std::optional<std::string> roomName;
    if (roomNames_ && l.room != 0 && l.table != 0) {
      if (!lookUpText("SELECT * FROM Salones WHERE [Salón]=?", l.room, "Descripción", roomName, error)) return false;
      if (!roomName) roomName = " ";
    }
    return ticket_->CabeceraBloque(l, roomName, waiterName_, error);
  }

  // ---- what leaves the work table ----
  bool closeTicket(RunTimeError& error) {
    if (ticket_->CerrarTicket(error)) return printed_->remove(error);
    printed_->forget();  // the ticket did not reach its printer: its rows stay
    return false;
  }

  // A raw port has a line once the write of its bytes has returned; a
  // system printer prints only once its document is handed over.
  bool rawTicket() const { return ticket_->kind() != ChannelKind::ImpresoraSistema; }

  // What a raw printer has taken leaves the work table.
  void settleTaken() {
    RunTimeError error;
    if (rawTicket() && !printed_->remove(error))
      host_.report("Las comandas impresas hasta el error quedan pendientes: " + generalErrorText(error));
  }

  // The run may end at the box for a printer that is off, and nobody closes
  // a box while the system shuts down: what has printed is settled first,
  // and a request to end takes effect then.
  bool printerOff(const std::string& text) {
    settleTaken();
    host_.letEndThrough();
    const bool closed = host_.showMessage(text);
    host_.holdOffEnd();
    return closed;
  }

  // What a run that stops keeps of the open ticket: the lines that reached
  // the printer leave the work table, the others stay.
  void settleAfterError() {
    if (!ticket_ || printed_->empty()) return;
    RunTimeError error;
    if (!ticket_->handOver(error)) printed_->forget();
    if (error || !printed_->remove(error))
      host_.report("Las comandas impresas hasta el error quedan pendientes: " + generalErrorText(error));
  }

  void reportUnprintable(const Recordset& work, const RunTimeError& problem) {
    Value number;
    RunTimeError ignored;
    work.field("Nº registro", number, ignored);
    host_.report("La línea " + number.textOr("?") +
                 " de la tabla de trabajo no se puede imprimir y queda pendiente: " + generalErrorText(problem));
  }

  // ---- the print phase ----
  // Asked to end while it prints (the system shutting down), the run lets
  // the line being written finish and ends once what the printer has taken
  // has left the work table, before the next line: nothing prints twice.
  bool ImprimirComandas(RunTimeError& error) {
    host_.holdOffEnd();
    auto work = transi_->openRecordset(kWorkSorted, error);
    if (!work) return false;
    const WorkLineReader reader(*work);
    const Column number("Nº registro", *work);
    bool firstTicket = true;
    int16_t centreKey = kNoKey, roomKey = kNoKey, tableKey = kNoKey, courseKey = kNoKey;
    int32_t waiterKey = kNoWaiter;
    for (; !work->eof(); work->moveNext(error)) {
      if (host_.endRequested()) {
        settleTaken();
        host_.letEndThrough();
      }
      WorkLine l;
      RunTimeError problem;
      if (!reader.read(l, problem)) {
        reportUnprintable(*work, problem);
        continue;
      }
      const Value* key = columnValue(*work, number, error);
      if (!key) return false;
      if (waiterNames_ == -1) {
        std::optional<std::string> name;
        if (!lookUpText("SELECT * FROM Camareros WHERE [Código]=?", l.waiter, "Nombre", name, error)) return false;
        waiterName_ = name.value_or("");
      }
      if (l.centre != centreKey) {
        if (!firstTicket && !closeTicket(error)) return false;
        firstTicket = false;
        if (!newTicket(l, error)) return false;
        centreKey = l.centre;
        roomKey = tableKey = courseKey = kNoKey;
      }
      if (!printable_) continue;  // the line waits in the work table
      ticket_->noteClosing(l);
      if ((l.waiter != waiterKey && waiterNames_ == -1) || l.table != tableKey || l.room != roomKey) {
        if (!blockHeader(l, error)) return false;
        tableKey = l.table;
        roomKey = l.room;
        courseKey = kNoKey;
        waiterKey = l.waiter;
      }
      if (l.course != courseKey && l.course > 0) {
        if (!ticket_->courseHeading(l.course, error)) return false;
        courseKey = l.course;
      }
      if (!ticket_->LineaPlato(l, error)) return false;
      printed_->add(*key);
      if (rawTicket() && printed_->due() && !printed_->remove(error)) return false;
    }
    return firstTicket || closeTicket(error);
  }

  std::string commandLine_;
  Host& host_;
  int16_t orderNumber_ = 0;
  fs::path folder_;
  std::string servidorDatos_;
  std::unique_ptr<Database> transi_, datos_, server_;
  bool roomNames_ = false;
  int16_t waiterNames_ = 0;
  std::string waiterName_;
  int openRetries_ = 0;
  CanalImpresora channel_;
  std::optional<KitchenTicket> ticket_;
  bool printable_ = false;
  std::optional<PrintedLines> printed_;  // the open ticket's
};

}  // namespace

int runKotprint(const std::string& commandLine, Host& host) { return Run(commandLine, host).execute(); }

}  // namespace kitchenprint
