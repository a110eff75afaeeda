/*
 * Shows a machine error and, for the codes that have a guided recovery, leads the user through
 * numbered message boxes. Form_Load fills the labels from IntCode and IntDescription, which must
 * be set by then, and the first Form_Activate runs RecuperacioGuiada, which picks the sequence by
 * code. A sequence ends in a reset, in reading the client's error or in the call to the
 * technician, and leaves its outcome in Correcte, Device_Available, Errno and ErrDes. The window
 * then unloads itself; for other codes it stays until the user presses cmdCerrar.
 */
#include "payment/windows/Errores.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

// The answers of MostraMissatge tested here; whatever else it returns counts as a no.
constexpr int kYes = 6, kAccept = 1;

// A text of this window (section Errores) or a shared one (COMMON).
struct Text {
  bool common;
  const char* key;
  const char* fallback;
  // Added after the text that was looked up, whether or not that was the fallback.
  const char* suffix = "";
};

std::string read(const Text& t) {
  return (t.common ? TextComu(t.key, t.fallback) : TextForm("Errores", t.key, t.fallback)) + t.suffix;
}

// One step box: its texts joined by line breaks.
struct Step {
  std::vector<Text> lines;
  std::int32_t mode = 7000;
};

const Text kNext{true, "Lit11", "Siguiente"};
// This and kRestoreDots look up the same key, but here the dots follow whatever text comes back,
// while there they are part of the fallback alone.
const Text kRestore{true, "Lit15", "El sistema se restablecerá", "..."};
const Text kRestoreDots{true, "Lit15", "El sistema se restablecerá..."};
const Text kOpenDoor{false, "Lit2", "Abra la puerta de Tillwarden"};
const Text kSwitchOff{false, "Lit7", "Apague el dispositivo"};
const Text kSwitchOffDot{false, "Lit7", "Apague el dispositivo."};
const Text kCanSee{false, "Lit19", "¿Puede ver y retirar el elemento atascado?"};
const Text kRefit{false, "Lit21", "Vuelva a colocar el cabezal del validador en su posición y cierre la puerta."};
// Shares its key with kSwitchOn, so the two differ only in their fallbacks. The "Lit17" read in
// codes8to10 is another text, from the common section.
const Text kSwitchOnAgain{false, "Lit17", "Vuelva a encender la máquina."};
const Text kSwitchOn{false, "Lit17", "Encienda el dispositivo."};
const Text kSwitches{false, "Lit22",
                     "En la parte superior del reciclador de billetes, al lado del conector encontrará una serie de "
                     "pequeños interruptores (DIP SWITCH) numerados."};
const Text kAllOff{false, "Lit23",
                   "Verifique que todos los interruptores están en posición de OFF (están hacia el lado del número "
                   "del interruptor)."};

// Shown from number 2, after the automatic attempt: the six steps take 2 to 7 and the question
// that follows is 8.
const std::vector<Step> kCode7Manual = {
    {{kSwitchOff}},
    {{kOpenDoor}},
    {{{false, "Lit8", "Con la/s llave/s adecuada/s retire el cajón de recaudación de monedas metálico"}}},
    {{{false, "Lit9", "Abra la cerradura que bloquea la extracción del reciclador de monedas y retírelo"}}},
    {{{false, "Lit10", "Retire la tapa superior del reciclador y vacíe todas las monedas del interior"}}},
    {{{false, "Lit11",
       "Con la mano izquierda gire el disco interior del reciclador en sentido horario y anti-horario "
       "alternativamente hasta que gire libremente en sentido anti-horario"}}},
};
// The last entry must stay the closing message, since code7 shows it without the "next" caption.
const std::vector<Step> kCode7Refit = {
    {{{false, "Lit14",
       "Vuelva a introducir todas las monedas en el interior del reciclador (incluyendo las que originaron el "
       "atasco si están en buen estado)"}}},
    {{{false, "Lit15",
       "Vuelva a colocar la tapa del reciclador y, con la llave de bloqueo en posición de abierto, vuelva a "
       "colocarlo en su ubicación"}}},
    {{{false, "Lit16", "Coloque el resto de elementos y cierra la puerta de Tillwarden"}}},
    {{kSwitchOnAgain, kRestore}},
};
const std::vector<Step> kValidatorHead = {
    {{kSwitchOff}},
    {{kOpenDoor}},
    {{{false, "Lit18", "Con cuidado, retire el cabezal del validador de billetes"}}},
};
// Shown again from its first step at each retry, with the numbers running on.
const std::vector<Step> kExpulsionCycle = {
    {{{false, "Lit24", "Con el cabezal de billetes extraído, encienda del dispositivo"}}},
    {{{false, "Lit25", "El interruptor número 1: sitúelo en posición de ON."}}},
    {{{false, "Lit26", "El interruptor número 1: vuelva a situarlo en posición de OFF."}}},
    {{{false, "Lit27",
       "En este momento se habrá iniciado un pequeño ciclo de expulsión que le debería permitir tener acceso al "
       "billete atascado."}}},
};
// code49 splits off the last entry as its closing message, so the list must never be empty.
const std::vector<Step> kCode49 = {
    {{kSwitchOffDot}}, {{kOpenDoor}}, {{kSwitches}}, {{kAllOff}}, {{kSwitchOn, kRestoreDots}},
};

// The break goes before each text but the first, so one text gets none and an empty list gives an
// empty string.
std::string joined(const std::vector<Text>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + read(lines[i]);
  return text;
}

// Shows the step numbered `number` (0: no number); each caption goes to its
// button of the mode's layout (yes and no, or accept).
int box(int number, const std::string& text, std::int32_t mode, const std::string& yes = "", const std::string& no = "",
        const std::string& accept = "") {
  // Number 3 with "Abra" shows "3. Abra"; with 0 the text goes out as it is.
  const std::string shown = number > 0 ? std::to_string(number) + ". " + text : text;
  return MostraMissatge(shown, mode, "", yes, no, "", accept);
}

// The answer is of no use to the callers: an information step goes on however its box is closed.
int info(int number, const std::vector<Text>& lines) { return box(number, joined(lines), 7000, "", "", read(kNext)); }
int info(int number, const std::vector<Text>& lines, const Text& caption) {
  return box(number, joined(lines), 7000, "", "", read(caption));
}
bool question(int number, const Text& text) { return box(number, read(text), 2032) == kYes; }

// Shows the steps from number `first` on; returns the next number.
int steps(int first, const std::vector<Step>& list) {
  // Three steps from 1 are numbered 1, 2 and 3, and 4 is returned for the box that follows.
  for (const auto& s : list) info(first++, s.lines);
  return first;
}

}  // namespace

// Keep this list in step with the switch in RecuperacioGuiada: a code added here without a case
// there falls to the default and gets the steps of codes8to10.
bool Errores::isGuided(std::int32_t code) {
  using namespace wire;
  for (const int guided : {kErrFraud, kErrCoinJam, kErrNoteJamSafe, kErrNoteJamUnsafe, kErrNoteJam, kErrEnabling,
                           kErrDeviceLink, kErrNotePathOpen, kErrCoinCalibration})
    if (code == guided) return true;
  return false;
}

// Asked only for codes without a guided recovery. A code missing from the list leaves the device
// available.
bool Errores::DispositiuDisponible(std::int32_t code) {
  using namespace wire;
  for (const int listed : {kErrCannotEnable, kErrOutOfService, kErrDeviceMissing, kErrCoinCashBoxFull,
                           kErrNoteCashBoxFull, kErrCoinCashBoxRemoved, kErrCoinRecyclerFull, kErrCoinLidOpen})
    if (code == listed) return false;
  return true;
}

Errores::Errores() : LumoWindow("Errores", true) {
  setTitleButtons(TitleButtons::None);
  reportsIn(Correcte, Errno, ErrDes);
  setBackColor(*this, 0x303030);
  // 3495 twips is the designed inside: "Cerrar" ends at 3390, which a
  // window of that height with its caption bar would cut off.
  setSizeTwips(4545, 3495 + kFrameHeightTwips);
  const QFont font = arial(12);
  // Captions and places go by index: 0 and 1 are the headings, 2 is the code and 3 the
  // description, both filled in by Form_Load.
  const char* captions[] = {"Código:", "Descripción:", "0", ""};
  const int places[][2] = {{240, 360}, {240, 870}, {1770, 390}, {240, 1230}};
  for (int i = 0; i < 4; ++i) {
    Lbl[std::size_t(i)] = new QLabel(QString::fromUtf8(captions[i]), this);
    nameControl(Lbl[std::size_t(i)], "Lbl", i);
    Lbl[std::size_t(i)]->setFont(font);
    setForeColor(*Lbl[std::size_t(i)], 0xFFFFFF);
    Lbl[std::size_t(i)]->move(forms::pixelsFromTwips(places[i][0]), forms::pixelsFromTwips(places[i][1]));
  }
  Lbl[3]->setWordWrap(true);
  // Replaces the place given in the loop with a fixed box, so that a long description wraps within
  // its width.
  forms::moveInTwips(*Lbl[3], 240, 1230, 4185, 1260);
  Lbl[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  cmdCerrar = new QPushButton("Cerrar", this);
  nameControl(cmdCerrar, "cmdCerrar");
  forms::moveInTwips(*cmdCerrar, 1410, 2550, 1845, 840);
  // More than looks: Form_Activate takes a button still hidden after the recovery as the sign to
  // unload.
  cmdCerrar->hide();
  connect(cmdCerrar, &QPushButton::clicked, this, guarded([this] { unload(); }));
}

void Errores::Form_Load() {
  // The recovery methods use this pointer without checking it, so DG->TW must be set before the
  // window loads.
  TW = DG->TW;
  Lbl[2]->setText(QString::number(IntCode));
  // The label was made for "0"; a longer code needs more width.
  Lbl[2]->adjustSize();
  Lbl[3]->setText(QString::fromStdString(IntDescription));
  PintaForm(*this, DG->ColorEdit, DG->BGColor, DG->InvColor);
  CentraForm(*this);
  TradueixForm(*this);
  SetTopmost(*this, true);
}

void Errores::Form_Activate() {
  if (activated_) return;
  // Set before the recovery starts, so that an activation arriving while its message boxes are
  // open, or after them, does not start it again.
  activated_ = true;
  RecuperacioGuiada();
  // isHidden looks at the button's own flag, so the answer does not depend on the window being on
  // screen.
  if (cmdCerrar->isHidden()) unload();
}

void Errores::RecuperacioGuiada() {
  if (!isGuided(IntCode)) {
    // The error counts as dealt with once shown, yet its code and text are still passed on in
    // Errno and ErrDes.
    Correcte = true;
    Device_Available = DispositiuDisponible(IntCode);
    // Errno has 16 bits, so a code keeps its value only up to 32767.
    Errno = std::int16_t(IntCode);
    ErrDes = IntDescription;
    cmdCerrar->show();
    return;
  }
  switch (IntCode) {
    case wire::kErrFraud:
      return code5();
    case wire::kErrCoinJam:
      return code7();
    case wire::kErrNotePathOpen:
      return code49();
    case wire::kErrEnabling:
    case wire::kErrDeviceLink:
    case wire::kErrCoinCalibration:
      box(1, read(kRestoreDots), 7000);
      return ReiniciaMaquina();
    // What remains of isGuided's list are the three note jam codes.
    default:
      return codes8to10();
  }
}

// Sends the reset and takes the outcome from its answer. On success Errno and ErrDes keep what
// they held; on failure they get the client's error, which may differ from IntCode.
void Errores::ReiniciaMaquina() {
  if (TW->Reset()) {
    Device_Available = true;
    Correcte = true;
    return;
  }
  Device_Available = false;
  Correcte = false;
  Errno = TW->ErrorCode();
  ErrDes = TextError(Errno, TW->ErrorDescription());
}

// Sends no reset, unlike ReiniciaMaquina: the steps before it have the user switch the machine off
// and on by hand. It reports the device as unavailable, with the error the client holds at that
// moment.
void Errores::ResultatMaquina() {
  Device_Available = false;
  Correcte = false;
  Errno = TW->ErrorCode();
  ErrDes = TextError(Errno, TW->ErrorDescription());
}

// Ends a sequence the user could not complete. Errno keeps the code the window was opened with,
// not the client's latest, and Correcte is true with the device unavailable, whereas a failed
// reset leaves both false.
void Errores::callTechnician() {
  box(0, TextForm("Errores", "Lit13", "Llame al Servicio Técnico"), 4000);
  Errno = std::int16_t(IntCode);
  ErrDes = TextError(IntCode, TW->ErrorDescription());
  Correcte = true;
  Device_Available = false;
}

void Errores::code5() {
  // The yes button carries the caption for charging and the no button the one for paying out, so
  // any answer but yes takes the paying branch.
  const bool charging = box(1, TextForm("Errores", "Lit0", "¿En qué situación se encontraba antes del error?"), 2032,
                            read({true, "Lit9", "Cobrando"}), read({true, "Lit10", "Pagando"})) == kYes;
  if (charging) {
    box(0,
        joined({{false, "Lit1",
                 "El billete introducido es válido y se ha almacenado en el cajón de recaudación para más "
                 "seguridad."},
                kRestore}),
        7000);
  } else {
    // The question was number 1, so these are 2 to 4; the single box of the other branch goes
    // unnumbered.
    steps(2, {{{kOpenDoor}},
              {{{false, "Lit3", "Verifique que no hay monedas atascadas en la salida del reciclador"}}},
              {{{false, "Lit4", "Cierre la puerta del dispositivo."}, kRestore}}});
  }
  ReiniciaMaquina();
}

void Errores::code7() {
  info(1, {{false, "Lit5", "Iniciando rutina automática de desatasco", "..."}}, {true, "Lit16", "Iniciar"});
  ReiniciaMaquina();
  // Correcte was set just above by ReiniciaMaquina and tells whether the automatic attempt worked.
  // If not, the manual steps follow, and their ending overwrites all four results.
  if (Correcte) {
    box(2, TextForm("Errores", "Lit6", "La rutina automática ha tenido éxito. Sistema activo."), 7000);
    return;
  }
  const int next = steps(2, kCode7Manual);
  if (!question(next, {false, "Lit12",
                       "¿Ha podido extraer la causa del atasco y hacer girar el disco en sentido anti-horario?"}))
    return callTechnician();
  // With the question at 8, these boxes are 9 to 12. The last is shown through box, without the
  // "next" caption, as nothing comes after it.
  for (std::size_t i = 0; i < kCode7Refit.size(); ++i)
    if (i + 1 < kCode7Refit.size())
      info(next + 1 + int(i), kCode7Refit[i].lines);
    else
      box(next + 1 + int(i), joined(kCode7Refit[i].lines), 7000);
  ResultatMaquina();
}

void Errores::codes8to10() {
  // The three opening steps leave 4 for the question; a yes leads to 5 for refitting and 6 for the
  // closing message.
  int next = steps(1, kValidatorHead);
  if (question(next++, kCanSee)) {
    info(next++, {kRefit});
    box(next, joined({kSwitchOn, kRestoreDots}), 7000);
    return ResultatMaquina();
  }
  // Code 10 skips the cash box and goes on to the expulsion cycle. The others get one more look:
  // box 5 removes the cash box and 6 asks again.
  if (IntCode != 10) {
    info(next++, {{false, "Lit20",
                   "Con las llaves adecuadas, retire el cajón de recaudación de billetes y, si es necesario, "
                   "ábralo."}});
    if (!question(next++, kCanSee)) return callTechnician();
    info(next++, {kRefit});
    box(next, joined({kSwitchOnAgain, kRestore}), 7000);
    return ResultatMaquina();
  }
  next = steps(next, {{{kSwitches}}, {{kAllOff}}});
  // Has no limit of its own: it ends when the jammed item can be reached or the user declines
  // another cycle. In the first round the cycle takes 7 to 10 and the question 11; a retry asked
  // at 13 starts the next cycle at 14.
  for (;;) {
    next = steps(next, kExpulsionCycle);
    const bool seen = question(next++, kCanSee);
    // Asked for on either answer: the head must be refitted with the power off, and a new cycle
    // begins by switching the device on.
    info(next++, {kSwitchOffDot});
    if (seen) {
      info(next++, {kRefit});
      box(next, joined({kSwitchOn, kRestoreDots}), 7000);
      return ResultatMaquina();
    }
    // This box has an accept button in place of yes, so the answer is compared with kAccept.
    const bool retry = box(next++, TextForm("Errores", "Lit28", "¿Desea reintentar un ciclo de extracción automático?"),
                           2022, "", "", read({true, "Lit17", "Reintentar"})) == kAccept;
    if (!retry) return callTechnician();
  }
}

void Errores::code49() {
  // The first four steps are copied into a list of their own and numbered 1 to 4, which leaves 5
  // for the closing message.
  const int last = steps(1, {kCode49.begin(), kCode49.end() - 1});
  box(last, joined(kCode49.back().lines), 7000);
  ResultatMaquina();
}

}  // namespace lumo
