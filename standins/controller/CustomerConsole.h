#pragma once
// The stand-in program's command lines: a person (or a script on standard
// input) plays the customer and the machine. One command per line:
//
//   coin <cents>             a customer inserts a coin
//   note <cents>             a customer inserts a note
//   take                     the customer takes the note held in the bezel
//   warning <code> <text>    the machine reports a warning
//   state <n>                the machine moves to state n
//   protect [<cents>...]     notes of these values wait for the operator (none: clears)
//   bezel on|off             paid-out notes wait in the bezel until taken
//   fault <error> <pieces>   the next payout stops with that error after that many pieces
//   jam <error> <pieces>     the next move of change to the cash box stops the same way
//   stock coin|note <cents> <pieces>    sets the pieces in the change stock
//   cashbox coin|note <cents> <pieces>  sets the pieces in the cash box
//   maxcoins <n>             change of more than n coins waits for the operator (0: never)
//   pace <ms>                pieces paid out or moved to the cash box leave that far apart (0: all at once)
//   push <bytes>             raw bytes to every connected client (a garbled frame too)
//   properties               pushes the property snapshot
//   close                    closes every connection
//   reset                    resets every connection (RST), as a controller that restarts
//                            or a firewall that drops the link
//   hang                     every connection goes dead with its socket left open (a cable
//                            pulled further along, a controller that hangs): nothing more
//                            leaves on it and nothing it receives is answered
//   reply <code> late <ms>   the machine's reply to the next command of that code comes that late
//   reply <code> none        the next command of that code gets no reply
//   reply <code> lost        the machine carries out the next command of that code and its
//                            events go out, but the reply is lost on the way
//   reply <code> close       the next command of that code closes its link instead
//   reply <code> reset       the next command of that code resets its link (RST) instead
//   reply <code> bytes <bytes>  the next command of that code gets these bytes (a garbled reply);
//                            with none, close, reset and bytes the machine does not see that command
//   reply <code> burst       the machine's reply to the next command of that code, and all
//                            that follows it, wait for the next close and leave with it in
//                            one write ("reply 42 burst", "await state 2", "note 2000", "close":
//                            the reply, the whole sale and the close in one burst)
//   silent on|off            after the handshake no command is answered (a controller gone silent)
//   event <code> late <ms>   the next event of that code the machine reports reaches the clients that
//                            late, behind what it reports meanwhile ("event 100 late 1500": the end
//                            of an operation 1,5 s after the rest it left)
//   restate <ms>             the machine reports its state again every <ms> (0: no more), as a
//                            controller that chatters
//   renumber                 the machine numbers its operations from 1 again, as a controller board
//                            that restarted behind its service while the link stayed up
//   wait <ms>                holds the next lines for that long
//   await state <n>          holds the next lines until the machine is in state n
//   await command <code>     holds the next lines until a command of that code arrives
//   await commands <code> <n>  holds the next lines until n commands of that code have come
//                            since the stand-in started ("await commands 42 2": the second
//                            charge, also when it came before this line)
//   await event <code>       holds the next lines until the last event the machine pushed is
//                            of that code ("await event 100", "close": a close right after the end)
//   levels                   prints the level and cash box of every denomination
//   help, quit
//
// Blank lines and lines starting with "#" are skipped. It prints the
// commands that clients send ("-> ...") and the events it pushes ("<- ...").
#include <QObject>
#include <deque>
#include <functional>
#include <string>

namespace standins::controller {

class ControllerServer;

class CustomerConsole : public QObject {
  Q_OBJECT
 public:
  using Output = std::function<void(const std::string& line)>;
  CustomerConsole(ControllerServer& server, Output output, QObject* parent = nullptr);

  // Queues a line; it runs at once unless a wait holds the lines before it.
  void feed(const std::string& line);
  bool idle() const { return !held_ && lines_.empty(); }

 signals:
  void quitRequested();

 private:
  void runQueued();
  void run(const std::string& line);
  void hold(std::function<bool()> until);
  void traffic(const QString& text, const char* direction);

  ControllerServer& server_;
  Output out_;
  std::deque<std::string> lines_;
  bool held_ = false;
  std::function<bool()> until_;
  // The code of the last event the machine pushed; -1 before the first.
  int lastEvent_ = -1;
};

}  // namespace standins::controller
