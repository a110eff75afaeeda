#pragma once
// The payment windows' pictures, composed once over the background colour:
// the eight common ones (logo, coin and note symbols, bezel, the four
// lights) over &H303030 at creation, then at Inicialitzar one per
// denomination ("C<cents>.PNG" for a coin, "N<cents>.PNG" for a note, of
// resource type MainCC) and the bezel again, over DG.BGColor. SetBackColor
// redoes those after a colour change. A missing picture is 1 x 1.
//
// The traffic-light lists that use these pictures are prepared by
// PreparaSemaforsW / PreparaSemaforsBreuW (payment/windows/SemaforLists.h).
#include <cstdint>
#include <vector>

#include "payment/core/PNGSupport.h"

namespace lumo {

class DadesGlobals;

class IconsManager {
 public:
  IconsManager();
  ~IconsManager();
  IconsManager(const IconsManager&) = delete;
  IconsManager& operator=(const IconsManager&) = delete;

  Picture iLogo, iMonedas, iBilletes, iBezel, iTaronja, iVerd, iVermell, iOff;

  void SetDG(DadesGlobals& model) { dg_ = &model; }
  void SetBackColor();
  // Throws AutomationError 9 outside 0..NumeroDenominacions-1.
  Picture iDenom(std::int16_t i) const;
  // Remembers the model; a currency other than "EUR" reads the outside
  // picture file (ResourceManager); then SetBackColor.
  void Inicialitzar(DadesGlobals& model);

  DadesGlobals* model() const { return dg_; }

 private:
  DadesGlobals* dg_ = nullptr;
  std::vector<Picture> denoms_;
};

}  // namespace lumo
