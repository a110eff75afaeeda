/*
 * Writes one ticket to a raw port or a system printer. begin and then AbrirTicket set the centre
 * and the kind of channel; block headers, course headings and dishes follow, and CerrarTicket ends
 * the ticket. Text and control sequences all pass through step, which repeats a write while the
 * printer is off and the user keeps closing the box. The final feeds and cut come from the last
 * noteClosing, the double height setting from the centre.
 */
#include "kitchenprint/core/KitchenTicket.h"

namespace kitchenprint {

namespace errors = platform::errors;

namespace {
constexpr const char* kBlanks = "   ";
}  // namespace

// The port text wins over the flag: "COM2" is serial even with direct 0. A drive path such as
// "C:\out" counts as a direct port, since its second and third characters are ":\". Case matters:
// "lpt1" with direct 0 goes to the system printer, and with direct 1 to None.
ChannelKind TipoCanal(std::string_view port, int direct) {
  if (port.starts_with("LPT") || port.starts_with("\\\\") || (port.size() >= 3 && port.substr(1, 2) == ":\\"))
    return ChannelKind::PuertoDirecto;
  if (port.starts_with("COM")) return ChannelKind::PuertoSerie;
  if (direct == 0) return ChannelKind::ImpresoraSistema;
  return ChannelKind::None;
}

void KitchenTicket::begin(std::string centreDescription, CentreSettings centre) {
  centreDescription_ = std::move(centreDescription);
  centre_ = std::move(centre);
  // Until AbrirTicket sets a kind, CerrarTicket does nothing and succeeds, so a centre that is
  // begun but not opened can be closed like the others.
  kind_ = ChannelKind::None;
}

bool KitchenTicket::reportPrinterOff() const {
  return printerOff_("Impresora " + centreDescription_ + " desconectada ó sin papel");
}

// Each step is one write at most: after the box, a write the port took in
// part goes on with its rest.
template <typename Action>
bool KitchenTicket::step(const Action& action, RunTimeError& error) const {
  // Failures are kept apart from `error`, which is set only when the step gives up; one overcome
  // by a retry leaves no trace for the caller.
  RunTimeError failure;
  for (bool done = action(failure); !done;) {
    if (failure.number != errors::kPathFileAccess || !reportPrinterOff()) {
      error = failure;
      return false;
    }
    failure = {};
    // Repeating the whole action after a partial write would print its first part twice.
    done = channel_.hasRest() ? channel_.sendRest(kind_, failure) : action(failure);
  }
  return true;
}

bool KitchenTicket::line(const std::string& text, RunTimeError& error) {
  return step([&](RunTimeError& e) { return channel_.EscribirLinea(kind_, text, e); }, error);
}

bool KitchenTicket::feed(int n, RunTimeError& error) {
  for (int i = 0; i < n; ++i)
    if (!line(kBlanks, error)) return false;
  return true;
}

bool KitchenTicket::sequence(const SecuenciaControl& s, bool withLineEnd, RunTimeError& error) {
  return step([&](RunTimeError& e) { return channel_.EnviarSecuencia(kind_, s, withLineEnd, e); }, error);
}

bool KitchenTicket::AbrirTicket(const std::string& port, const WorkLine& l, RunTimeError& error) {
  kind_ = TipoCanal(port, l.direct);
  switch (kind_) {
    case ChannelKind::PuertoDirecto:
      if (!channel_.openDirectPort(port, error)) return false;
      break;
    case ChannelKind::PuertoSerie:
      if (!channel_.openSerialPort(printchannel::comPortNumber(port), l.serialSettings, error)) return false;
      break;
    default:
      return true;  // a system printer is chosen at each block
  }
  // -1 means switched on. Double height goes out before the buzzer, and a failure in the first
  // skips the second.
  return (centre_.doubleHeight != -1 || sequence(centre_.doubleHeightOn, true, error)) &&
         (centre_.buzzer != -1 || sequence(centre_.buzzerSequence, true, error));
}

void KitchenTicket::noteClosing(const WorkLine& l) {
  // Must run before CerrarTicket: begin does not reset these values, so they would still be those
  // of the ticket before.
  feedAfter_ = l.feedAfter;
  cut_ = l.cut;
  cutSequence_ = l.cutSequence;
}

bool KitchenTicket::CabeceraBloque(const WorkLine& l, const std::optional<std::string>& roomName,
                                   std::string_view waiterName, RunTimeError& error) {
  if (kind_ == ChannelKind::ImpresoraSistema && !channel_.openPrinterByName(l.printer, l.font, error)) return false;
  // One blank line is added to the feeds asked for: feedBefore 2 gives three blank lines above the
  // room and table.
  if (!feed(l.feedBefore, error) || !line(kBlanks, error) ||
      !line(roomTableLine(l.room, l.table, orderNumber_, roomName), error))
    return false;
  if (l.diners > 0 && !line(dinersLine(l.diners), error)) return false;
  if (layout_.waiterNames && (!line(waiterLine(waiterName), error) || !line("", error))) return false;
  return line(columnHeader(layout_), error) && line(separatorLine(layout_), error);
}

bool KitchenTicket::courseHeading(int course, RunTimeError& error) { return line(courseLine(course), error); }

bool KitchenTicket::LineaPlato(const WorkLine& l, RunTimeError& error) {
  return line(dishLine(layout_, unitsText(l.units, decimalSeparator_), l.dish, timeText(l.time), l.waiter), error);
}

bool KitchenTicket::CerrarTicket(RunTimeError& error) {
  if (kind_ == ChannelKind::None) return true;
  if (!feed(feedAfter_, error)) return false;
  if (kind_ != ChannelKind::ImpresoraSistema) {
    // The paper is cut before double height is turned off; on a serial port
    // the cut has no line end.
    if (cut_ == -1 && !sequence(cutSequence_, kind_ == ChannelKind::PuertoDirecto, error)) return false;
    if (centre_.doubleHeight == -1 && !sequence(centre_.doubleHeightOff, true, error)) return false;
  }
  return step([&](RunTimeError& e) { return channel_.CerrarCanal(kind_, e); }, error);
}

bool KitchenTicket::handOver(RunTimeError& error) {
  // Raw kinds succeed at once. endDoc is called outside step, so a printer that is off shows no
  // box here and the error goes straight to the caller.
  return kind_ != ChannelKind::ImpresoraSistema || channel_.printer().endDoc(error);
}

}  // namespace kitchenprint
