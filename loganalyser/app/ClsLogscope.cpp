/*
 * Finds or creates the window of a log path, has it analyse the file and brings it to the front.
 */
#include "loganalyser/app/ClsLogscope.h"

#include "loganalyser/app/FrmLogscope.h"
#include "platform/forms/Twips.h"

namespace logscope {

ClsLogscope::ClsLogscope() { ModoPro = LlegirRegistre("Tillwarden", "LogMaster", "N") == "S"; }

// Defaulted here, where FrmLogscope is a complete type that unique_ptr can delete.
ClsLogscope::~ClsLogscope() = default;

void ClsLogscope::ShowLogscope(const std::string& path) {
  size_t i = 0;
  while (i < Ventanas.size() && Ventanas[i].first != path) ++i;
  if (i == Ventanas.size()) Ventanas.emplace_back(path, std::make_unique<FrmLogscope>(*this));
  FrmLogscope& w = *Ventanas[i].second;
  if (w.isMinimized()) w.showNormal();
  w.AnalizarFichero(path);
  w.show();
  w.raise();
  w.activateWindow();
  // Each later window is set 1000 twips right of and below its predecessor in the list.
  if (i >= 1) {
    const FrmLogscope& previous = *Ventanas[i - 1].second;
    if (previous.isVisible() && previous.x() > 0 && previous.y() > 0) {
      const int step = platform::forms::pixelsFromTwips(1000);
      w.move(previous.x() + step, previous.y() + step);
    }
  }
}

}  // namespace logscope
