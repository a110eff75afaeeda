#pragma once
// One kitchen ticket on its channel: the start sequences, block headers,
// course headings, dish lines and the end (feeds, cut, double height off).
// The kind of channel is chosen when the ticket opens and serves the whole
// ticket. A step that fails because the printer is off or out of paper (75)
// is reported ("Impresora <centre> desconectada ó sin papel") and tried again
// once the user has closed the box.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kitchenprint/core/TicketLayout.h"
#include "kitchenprint/core/WorkRows.h"
#include "printchannel/CanalImpresora.h"

namespace kitchenprint {

using printchannel::CanalImpresora;
using printchannel::ChannelKind;

// TipoCanal: KOTPRINT's kind for a port text and direct flag (exact comparisons).
ChannelKind TipoCanal(std::string_view port, int direct);

class KitchenTicket {
 public:
  // `printerOff` shows the box for a printer that is off, with the given
  // text, and returns false when nobody can close it: the run may end
  // there, so the run settles what has printed first.
  KitchenTicket(CanalImpresora& channel, Layout layout, int orderNumber, char decimalSeparator,
                std::function<bool(const std::string&)> printerOff)
      : channel_(channel),
        layout_(layout),
        orderNumber_(orderNumber),
        decimalSeparator_(decimalSeparator),
        printerOff_(std::move(printerOff)) {}

  // A new ticket for a centre; nothing is written yet.
  void begin(std::string centreDescription, CentreSettings centre);
  // AbrirTicket: opens the channel for the resolved port text and the line's
  // settings and sends the start sequences. An open that fails is not tried
  // again here.
  bool AbrirTicket(const std::string& port, const WorkLine& line, RunTimeError& error);
  ChannelKind kind() const { return kind_; }

  // Every printed line brings the values that end the ticket (DatosCierre).
  void noteClosing(const WorkLine& line);
  // `roomName`: the room's name when rooms are named; `waiterName` is printed
  // with waiter names.
  bool CabeceraBloque(const WorkLine& line, const std::optional<std::string>& roomName, std::string_view waiterName,
                      RunTimeError& error);
  bool courseHeading(int course, RunTimeError& error);
  bool LineaPlato(const WorkLine& line, RunTimeError& error);
  bool CerrarTicket(RunTimeError& error);
  // After an error that ends the run: a system printer's document in progress
  // is handed over (the raw kinds have written every line already). Feeds,
  // cut and double height off are not sent.
  bool handOver(RunTimeError& error);

  // The box for a printer that is off; false when nobody can close it.
  bool reportPrinterOff() const;

 private:
  template <typename Action>
  bool step(const Action& action, RunTimeError& error) const;
  bool line(const std::string& text, RunTimeError& error);
  bool feed(int n, RunTimeError& error);
  bool sequence(const SecuenciaControl& s, bool withLineEnd, RunTimeError& error);

  CanalImpresora& channel_;
  Layout layout_;
  int orderNumber_;
  char decimalSeparator_;
  std::function<bool(const std::string&)> printerOff_;

  ChannelKind kind_ = ChannelKind::None;
  std::string centreDescription_;
  CentreSettings centre_;
  int feedAfter_ = 0, cut_ = 0;  // of the last line printed
  SecuenciaControl cutSequence_;
};

}  // namespace kitchenprint
