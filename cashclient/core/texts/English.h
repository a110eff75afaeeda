#pragma once
// The machine's standard texts in English.
#include "cashclient/core/texts/IIdioma.h"

namespace tw {

class English final : public IIdioma {
 public:
  void LoadErrors(ErrorTextArray& Matriu) const override;
  void LoadWarnings(WarningTextArray& Matriu) const override;
  void LoadVisor(VisorTextArray& Matriu) const override;
};

}  // namespace tw
