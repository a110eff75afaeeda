/*
 * Fits payment windows to the screen and keeps track of the windows opened over them. Three
 * globals hold what is open: FinestresObertes packs them into bits and TancaFinestres closes by
 * them. The refund window is made by a registered factory and the bezel notice is closed by a
 * registered function, so until the screens register these, MostraDevolver returns false and
 * TancaFinestres passes the bezel over. Two independent helpers pad an amount and find the
 * temporary folder.
 */
#include "payment/windows/ModIntegra.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <cmath>
#include <filesystem>

#include "payment/core/DadesGlobals.h"
#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

bool BezelObert = false;
bool DevolverObert = false;
std::int16_t MissatgesOberts = 0;

namespace {

// Kept as a local static, like the two below, so it is constructed on first use and a registration
// made during static initialisation finds it ready.
DevolverFactory& devolverFactory() {
  static DevolverFactory factory;
  return factory;
}
// Does not own the window: it points into MostraDevolver's unique_ptr and is set only while
// showModal runs.
DevolverWindow*& openDevolver() {
  static DevolverWindow* window = nullptr;
  return window;
}
std::function<void()>& bezelCloser() {
  static std::function<void()> closer;
  return closer;
}

constexpr int kMostPasses = 5;

// Without a screen the 1024 x 768 fallback makes the scale factors 1, so nothing is resized.
QSize screenPixels() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace

void PintaForm(QWidget& window, bool recolour, forms::OleColor background, forms::OleColor text) {
  if (!recolour) return;
  setBackColor(window, background);
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (dynamic_cast<LabelW*>(label)) continue;
    // A second call with another text colour skips the labels already recoloured, as they are no
    // longer white.
    if (foreColorOf(*label) == 0xFFFFFF) setForeColor(*label, text);
  }
  for (Shape* shape : window.findChildren<Shape*>()) {
    shape->BorderColor = text;
    shape->update();
  }
}

TwipPoint centredPosition(double screenWidth, double screenHeight, double windowWidth, double windowHeight) {
  // A window 15 twips wider than the screen gets -7, not -8.
  const auto half = [](double difference) { return forms::wholeTwips(difference) / 2; };
  return {half(screenWidth - windowWidth), half(screenHeight - windowHeight)};
}

void CentraForm(QWidget& window) {
  const QSize screen = screenPixels();
  const QSize frame = window.frameGeometry().size();
  const auto* lumoWindow = dynamic_cast<const LumoWindow*>(&window);
  // A LumoWindow with no size of its own yet, like any other widget, is measured by its frame in
  // pixels.
  const double width = lumoWindow && lumoWindow->Width() ? lumoWindow->Width() : forms::twipsFromPixels(frame.width());
  const double height =
      lumoWindow && lumoWindow->Height() ? lumoWindow->Height() : forms::twipsFromPixels(frame.height());
  const TwipPoint at =
      centredPosition(forms::twipsFromPixels(screen.width()), forms::twipsFromPixels(screen.height()), width, height);
  window.move(forms::pixelsFromTwips(at.left), forms::pixelsFromTwips(at.top));
}

ScreenFactors resolutionFactors(int screenWidthPixels, int screenHeightPixels) {
  // Width alone decides: 1280 x 720 gives 1 and 1, while 800 x 600 gives 0.78125 for both.
  if (screenWidthPixels >= 1024) return {1, 1};
  return {screenWidthPixels / 1024.0, screenHeightPixels / 768.0};
}

void AjustaResolucio(QWidget& window) {
  const QSize screen = screenPixels();
  if (screen.width() >= 1024) return;
  AjustaResolucio(window, resolutionFactors(screen.width(), screen.height()));
}

void AjustaResolucio(QWidget& window, ScreenFactors f) {
  if (!(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    const QSize size = window.size();
    const QSize scaled(int(std::lround(size.width() * f.width)), int(std::lround(size.height() * f.height)));
    // A fixed-size window would clamp the resize to its old size, so its limits are moved first.
    if (window.minimumSize() == window.maximumSize()) window.setFixedSize(scaled);
    window.resize(scaled);
  }
  // Works from the current geometry, so a second call shrinks the controls again. Nested children
  // keep their geometry.
  for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect g = control->geometry();
    control->setGeometry(int(std::lround(g.x() * f.width)), int(std::lround(g.y() * f.height)),
                         int(std::lround(g.width() * f.width)), int(std::lround(g.height() * f.height)));
    QFont font = control->font();
    // Text other than in line edits shrinks by a further tenth: at 800 pixels wide, a 12-point
    // label becomes about 8.4 points.
    const double factor = qobject_cast<QLineEdit*>(control) ? f.width : 0.9 * f.width;
    font.setPointSizeF(font.pointSizeF() * factor);
    control->setFont(font);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      if (!label->pixmap().isNull())
        label->setScaledContents(true);
      else if (!dynamic_cast<LabelW*>(label))
        label->setWordWrap(true);
    }
  }
}

// The bezel notice with a message box gives 1 + 4 = 5.
std::uint8_t FinestresObertes() {
  return std::uint8_t((BezelObert ? 1 : 0) + (DevolverObert ? 2 : 0) + (MissatgesOberts > 0 ? 4 : 0));
}

void TancaFinestres() {
  if (BezelObert && bezelCloser()) bezelCloser()();
  if (DevolverObert && openDevolver()) openDevolver()->unload();
  if (MissatgesOberts <= 0) return;
  // Rescans after each round of unloading and ends at the first scan that finds no box, or after
  // kMostPasses rounds.
  for (int pass = 0;; ++pass) {
    bool found = false;
    for (forms::Window* window : forms::loadedWindows()) {
      if (window->Name() != "Qlbox") continue;
      found = true;
      window->unload();
    }
    if (!found) return;
    if (pass + 1 == kMostPasses) {
      platform::debugout::write("TancaFinestres: a message box refused to close");
      return;
    }
  }
}

void setDevolverFactory(DevolverFactory factory) { devolverFactory() = std::move(factory); }
void setBezelCloser(std::function<void()> closer) { bezelCloser() = std::move(closer); }

bool MostraDevolver(std::int32_t Import, DadesGlobals& DG) {
  if (!devolverFactory()) return false;
  std::unique_ptr<DevolverWindow> window = devolverFactory()(DG);
  window->setTotalCaption(DG.Formateja(Import));
  // Flag and pointer are set before the modal loop, so that TancaFinestres, called from within it,
  // can reach the window. The pointer is cleared before the window is destroyed.
  DevolverObert = true;
  openDevolver() = window.get();
  window->showModal();
  openDevolver() = nullptr;
  DevolverObert = false;
  const bool correcte = window->Correcte();
  window->unload();
  return correcte;
}

std::string FormatejaDreta(const DadesGlobals& DG, std::int64_t Import, std::uint8_t width) {
  const std::string text = DG.Formateja(Import);
  // Width in characters: the separators are one byte in every locale the
  // windows are used in, but count code points to be sure.
  std::size_t characters = 0;
  // Skips UTF-8 continuation bytes: "12,50 €" is 9 bytes but 7 characters, so width 8 adds one
  // space.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters >= width ? text : std::string(width - characters, ' ') + text;
}

std::string CarpetaTemp() {
  std::error_code error;
  // The error_code overload reports a failure here instead of throwing.
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error || folder.empty()) return {};
  std::string text = folder.string();
  if (text.back() != '/') text += '/';
  return text;
}

}  // namespace lumo
