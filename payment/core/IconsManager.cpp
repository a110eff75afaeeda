/*
 * Loads the payment windows' pictures through the shared ResourceManager and hands them out as
 * Picture values. The common ones load at construction; those that depend on currency and colour
 * wait until Inicialitzar supplies the model. The model is held as a plain pointer and must
 * outlive its use here.
 */
#include "payment/core/IconsManager.h"

#include "payment/core/DadesGlobals.h"
#include "payment/core/ResourceManager.h"

namespace lumo {

namespace {
constexpr platform::forms::OleColor kDefaultBack = 0x303030;
}

IconsManager::IconsManager() {
  // Comes before the first load; the destructor's Release is its counterpart.
  ResourceManager::Shared().Inicialitza();
  iLogo = LoadPngPicture("LOGO.PNG", "COMMON", kDefaultBack);
  iMonedas = LoadPngPicture("COINS.PNG", "COMMON", kDefaultBack);
  iBilletes = LoadPngPicture("NOTES.PNG", "COMMON", kDefaultBack);
  iBezel = LoadPngPicture("BEZEL.PNG", "COMMON", kDefaultBack);
  iTaronja = LoadPngPicture("TARONJA.PNG", "COMMON", kDefaultBack);
  iVerd = LoadPngPicture("VERD.PNG", "COMMON", kDefaultBack);
  iVermell = LoadPngPicture("VERMELL.PNG", "COMMON", kDefaultBack);
  iOff = LoadPngPicture("OFF.PNG", "COMMON", kDefaultBack);
}

IconsManager::~IconsManager() { ResourceManager::Release(); }

void IconsManager::SetBackColor() {
  // Without a model there is no colour or denomination list yet.
  if (!dg_) return;
  iBezel = LoadPngPicture("BEZEL.PNG", "COMMON", dg_->BGColor);
  std::vector<Picture> pictures;
  for (std::uint8_t i = 0; i < dg_->NumeroDenominacions(); ++i) {
    const std::string name = (i < dg_->NumeroMonedes() ? "C" : "N") + std::to_string(dg_->Denoms(i)) + ".PNG";
    pictures.push_back(LoadPngPicture(name, dg_->MainCC, dg_->BGColor));
  }
  // Replaced only once every picture is loaded, so an exception on the way leaves the former list
  // whole.
  denoms_ = std::move(pictures);
}

Picture IconsManager::iDenom(std::int16_t i) const {
  if (i < 0 || std::size_t(i) >= denoms_.size())
    throw platform::automation::AutomationError(platform::automation::errors::kSubscriptOutOfRange);
  return denoms_[std::size_t(i)];
}

void IconsManager::Inicialitzar(DadesGlobals& model) {
  dg_ = &model;
  // The file is chosen before Inicialitza and the loads that follow it.
  if (model.MainCC != "EUR") ResourceManager::Shared().setRes("TWLumoMul.dll");
  ResourceManager::Shared().Inicialitza();
  SetBackColor();
}

}  // namespace lumo
