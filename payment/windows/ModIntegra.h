#pragma once
// The helpers every payment window is prepared and managed with.
//
// Look: PintaForm (recolour), CentraForm, AjustaResolucio (shrink on a
// screen narrower than 1024 pixels), SetTopmost (Topmost.h), rounded
// corners (WinUtils.h).
//
// Sub-windows a payment screen can open over itself, as flags:
//   1 the bezel notice is shown     BezelObert, kept by the screens
//   2 the refund window is shown    DevolverObert, kept by MostraDevolver
//   4 a message box is shown        MissatgesOberts > 0, kept by MostraMissatge
// FinestresObertes sums them; TancaFinestres closes every one of them (the
// owners clear their own flags once their windows have gone).
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/OleColor.h"
#include "platform/forms/Window.h"

namespace lumo {

class DadesGlobals;

extern bool BezelObert;
extern bool DevolverObert;
extern std::int16_t MissatgesOberts;

// Recolours a window when `recolour`: its background, the text of every
// plain label whose text is exactly white, the border of every Shape.
void PintaForm(QWidget& window, bool recolour, platform::forms::OleColor background, platform::forms::OleColor text);

// The window's top-left corner, in twips, for its size on a screen of that
// size: each difference rounded to whole twips, then halved towards zero.
struct TwipPoint {
  int left, top;
};
TwipPoint centredPosition(double screenWidth, double screenHeight, double windowWidth, double windowHeight);
void CentraForm(QWidget& window);

// The factors AjustaResolucio scales by on a screen of that many pixels
// (1 and 1 from 1024 pixels wide on).
struct ScreenFactors {
  double width, height;
};
ScreenFactors resolutionFactors(int screenWidthPixels, int screenHeightPixels);
void AjustaResolucio(QWidget& window);
void AjustaResolucio(QWidget& window, ScreenFactors factors);

std::uint8_t FinestresObertes();
// Closes the bezel notice, the refund window and every message box. A box
// that refused to go would keep the passes going: they stop after a few,
// with a debug trace.
void TancaFinestres();

// The refund window of the payment screens. The screens register how it is
// made; MostraDevolver makes it with the data model, sets the caption of its
// label LTotal, shows it modally and gives back its Correcte.
class DevolverWindow : public platform::forms::Window {
 public:
  using Window::Window;
  virtual void setTotalCaption(const std::string& caption) = 0;
  virtual bool Correcte() const = 0;
};
using DevolverFactory = std::function<std::unique_ptr<DevolverWindow>(DadesGlobals& DG)>;
void setDevolverFactory(DevolverFactory factory);
bool MostraDevolver(std::int32_t Import, DadesGlobals& DG);

// The bezel notice registers itself here, so TancaFinestres can close it.
void setBezelCloser(std::function<void()> closer);

// The amount formatted by DG.Formateja, right-aligned in `width`
// characters. A longer text is shown whole: the digits of an amount are
// never cut.
std::string FormatejaDreta(const DadesGlobals& DG, std::int64_t Import, std::uint8_t width);

// The temporary folder with its trailing separator; "" when there is none.
std::string CarpetaTemp();

}  // namespace lumo
