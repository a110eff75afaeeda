#pragma once
// The machine's standard texts in Spanish.
#include "cashclient/core/texts/IIdioma.h"

namespace tw {

class Castellano final : public IIdioma {
 public:
  void LoadErrors(ErrorTextArray& Matriu) const override;
  void LoadWarnings(WarningTextArray& Matriu) const override;
  void LoadVisor(VisorTextArray& Matriu) const override;
};

}  // namespace tw
