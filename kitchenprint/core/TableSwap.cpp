/*
 * Reads the table-change notice once and prints the same lines at each chosen centre in code
 * order. run() opens the databases and walks the centres, and printAtCentre reads one centre's
 * settings, opens its printer and sends the text. A single channel object serves all the centres,
 * opened and closed for each in turn. The first failure ends the run, and runTableSwap shows it.
 */
#include "kitchenprint/core/TableSwap.h"

#include <string>
#include <vector>

#include "kitchenprint/core/ColumnValues.h"
#include "kitchenprint/core/GeneralError.h"
#include "platform/jet/Database.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"

namespace kitchenprint {

using platform::jet::Database;
using platform::jet::DBEngine;
using printchannel::CanalImpresora;
using printchannel::ChannelKind;

namespace {

// False means a failed read. An empty table is a success with `found` false and `lines` untouched.
bool notice(Database& transi, std::vector<std::string>& lines, bool& found, RunTimeError& error) {
  auto rs = transi.openRecordset("SELECT * FROM Transit_Notifica_TableSwap", error);
  if (!rs) return false;
  found = !rs->eof();
  if (!found) return true;
  std::optional<TimeOfDay> time;
  std::string tableBefore, roomBefore, tableAfter, roomAfter;
  if (!readTimeOfDay(*rs, "Hora", time, error) || !readTextOrNull(*rs, "MesaOrigen", tableBefore, error) ||
      !readTextOrNull(*rs, "SalonOrigen", roomBefore, error) ||
      !readTextOrNull(*rs, "MesaDestino", tableAfter, error) || !readTextOrNull(*rs, "SalonDestino", roomAfter, error))
    return false;
  // Without a time the heading ends after its last blank; timeText would add five more.
  lines = {"       CAMBIO DE MESA A LAS " + (time ? timeText(time) : std::string()), std::string(40, '-'),
           "<< ORIGEN  = " + tableBefore + " " + roomBefore, ">> DESTINO = " + tableAfter + " " + roomAfter};
  return true;
}

// TableSwap's own choice of the kind: the direct flag first, then the port
// text ("LPT" or a network path; anything else goes the serial way).
ChannelKind channelKindOf(int16_t direct, std::string_view port) {
  // The flag wins over the port text: with 0, even "LPT1" goes to the system printer. Otherwise
  // "LPT1" is direct and "COM2" serial. The comparison is case-sensitive, so "lpt1" goes the
  // serial way, as does an empty port.
  if (direct == 0) return ChannelKind::ImpresoraSistema;
  if (port.starts_with("LPT") || port.starts_with("\\\\")) return ChannelKind::PuertoDirecto;
  return ChannelKind::PuertoSerie;
}

// Reads every setting before opening the channel, so a column that cannot be read stops the centre
// before its printer has received anything.
bool printAtCentre(const Recordset& c, const std::vector<std::string>& notice, CanalImpresora& channel,
                   RunTimeError& e) {
  int16_t direct = 0, feedBefore = 0, feedAfter = 0, cut = 0, doubleHeight = 0, buzzer = 0;
  int32_t numImpre = 0;
  std::string port, serialSettings, font;
  SecuenciaControl cutSequence, doubleHeightOn, doubleHeightOff, buzzerSequence;
  if (!readInt16(c, "Impresión directa al puerto", direct, e) || !readTextOrNull(c, "Puerto impresora", port, e) ||
      !readTextOrNull(c, "Parametros serie", serialSettings, e) ||
      !readInt16OrNull(c, "AvancePrevioAImpresion", 0, feedBefore, e) ||
      !readInt16OrNull(c, "Nº líneas avance", 0, feedAfter, e) || !readInt16(c, "Corte automático", cut, e) ||
      !readSequence(c, "Secuencia corte", cutSequence, e) || !readInt16(c, "DobleAltura", doubleHeight, e) ||
      !readSequence(c, "Secuencia DobleAltura", doubleHeightOn, e) ||
      !readSequence(c, "Secuencia DesactivaDobleAltura", doubleHeightOff, e) ||
      !readInt16(c, "AperturaZumbador", buzzer, e) ||
      !readSequence(c, "Secuencia AperturaZumbador", buzzerSequence, e) ||
      !readInt32OrNull(c, "NumImpre", 0, numImpre, e) || !readTextOrNull(c, "Fuente", font, e))
    return false;

  const ChannelKind kind = channelKindOf(direct, port);
  // A system printer gets the notice lines alone: the feeds, the double height, the buzzer and the
  // cut apply only to the raw ports below.
  if (kind == ChannelKind::ImpresoraSistema) {
    if (!channel.openPrinterByNumber(numImpre, font, e)) return false;
    for (const auto& l : notice)
      if (!channel.EscribirLinea(kind, l, e)) return false;
    return channel.CerrarCanal(kind, e);
  }
  const bool opened = kind == ChannelKind::PuertoDirecto
                          ? channel.openDirectPort(port, e)
                          : channel.openSerialPort(printchannel::comPortNumber(port), serialSettings, e);
  if (!opened) return false;
  // Sequences have a line end only on the serial port; empty lines carry no blanks.
  const bool sequenceLineEnd = kind == ChannelKind::PuertoSerie;
  // From here the order is what the printer sees: double height on, buzzer, first feed, text,
  // second feed, double height off, cut. Both feeds therefore go out while double height is on.
  if (doubleHeight != 0 && !channel.EnviarSecuencia(kind, doubleHeightOn, sequenceLineEnd, e)) return false;
  if (buzzer != 0 && !channel.EnviarSecuencia(kind, buzzerSequence, sequenceLineEnd, e)) return false;
  if (!channel.AvanzarLineas(kind, feedBefore, "", e)) return false;
  for (const auto& l : notice)
    if (!channel.EscribirLinea(kind, l, e)) return false;
  if (!channel.AvanzarLineas(kind, feedAfter, "", e)) return false;
  // Sent under the same flag as the switch-on, so the two stay paired, and before the cut.
  if (doubleHeight != 0 && !channel.EnviarSecuencia(kind, doubleHeightOff, sequenceLineEnd, e)) return false;
  if (cut != 0 && !channel.EnviarSecuencia(kind, cutSequence, sequenceLineEnd, e)) return false;
  // The channel has to be closed here because the next centre opens the same object again, perhaps
  // as another kind.
  return channel.CerrarCanal(kind, e);
}

bool run(RunTimeError& error) {
  const auto folder = platform::winpath::programFolder();
  auto transi = DBEngine::openDatabase(platform::winpath::inFolder(folder, "PXTransi.MDB"), error);
  if (!transi) return false;
  std::vector<std::string> lines;
  bool found = false;
  if (!notice(*transi, lines, found, error)) return false;
  // No notice is a normal end: PXDatos.MDB is not opened and the program returns 0.
  if (!found) return true;
  auto datos = DBEngine::openDatabase(platform::winpath::inFolder(folder, "PXDatos.MDB"), error);
  if (!datos) return false;
  // Jet stores True in a Yes/No column as -1, hence the comparisons. A centre needs both flags to
  // get the notice.
  auto centres = datos->openRecordset(
      "SELECT * FROM [Centros de preparación] WHERE [Imprimir]=-1 AND [NotificarCambiosMesa]=-1 ORDER BY [Código]",
      error);
  if (!centres) return false;
  CanalImpresora channel;
  // The set moves on only after a centre has printed, so a failure leaves the centres with higher
  // codes without the notice.
  while (!centres->eof())
    if (!printAtCentre(*centres, lines, channel, error) || !centres->moveNext(error)) return false;
  return true;
}

}  // namespace

int runTableSwap(Host& host) {
  RunTimeError error;
  if (run(error)) return 0;
  host.showMessage(generalErrorText(error));
  return 1;
}

}  // namespace kitchenprint
