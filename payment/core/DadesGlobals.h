#pragma once
// The shared state of one payment object: the machine's currency and its
// denominations (coins ascending, then notes ascending) with, per
// denomination, the initial (target), maximum, low, current and cash-box
// levels and the accept state; the windows' colours, the currency's
// multiplier and decimals, the inactivity time-out, the traffic lights and
// the amount format. Every payment window borrows it as `DG`.
//
// The model only reads the machine (through `TW`). Refreshes that fail:
//   RefrescaMaxims                 the maxima are all 0
//   RefrescaActuals, RefrescaInhibicions, notes of RefrescaMinims
//                                  the previous values stay
//   RefrescaCashBox                counts and values all 0 (it never fails)
// A reply that does not parse (not a number, a count beyond 16 bits, too few
// entries) and a 32-bit sum that overflows throw
// platform::automation::AutomationError (13, 6, 9 and 6); what was stored
// before stays.
//
// Indexes above the last denomination read 0 and are ignored by the setters.
// Amounts are cents; counts are pieces.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "payment/core/MachineOperations.h"
#include "platform/forms/OleColor.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class IconsManager;
class MultiLanPar;
class OperationFeed;
class OwedEmptying;

class DadesGlobals {
 public:
  DadesGlobals();
  ~DadesGlobals();
  DadesGlobals(const DadesGlobals&) = delete;
  DadesGlobals& operator=(const DadesGlobals&) = delete;

  tw::_TWarden* TW = nullptr;  // the machine client, owned by the payment object
  // What the machine's events and the starts of this link said of its
  // operations, fed by the payment object's OperationFeed.
  MachineOperations operations;
  // What hands each window, settle and wait its own operation's events
  // (payment/windows/OperationFeed.h), set by the feed for its life.
  OperationFeed* feed = nullptr;
  // The emptying of the cash boxes a closing owes the machine
  // (payment/windows/OwedEmptying.h), set by it for its life.
  OwedEmptying* owedEmptying = nullptr;
  std::string Coins;  // "1,2,5,10,20,50,100,200"
  std::shared_ptr<MultiLanPar> MultiLan;
  std::string MainCC;  // "EUR"; also the resource type of the denomination pictures
  std::string Notes;
  std::shared_ptr<IconsManager> im;
  std::string CoinsNotes;  // Coins "," Notes (one of them when the other is empty)
  platform::forms::OleColor BGColor = 0;
  platform::forms::OleColor InvColor = 0;
  bool ColorEdit = false;  // the host set the colours: windows recolour themselves
  bool CoinCashBoxDetect = false;
  std::int32_t CCDetMul = 100;  // cents per currency unit
  std::int32_t CCDetDec = 2;    // decimals shown

  // Light (0 green, 1 orange, 2 red) and pieces missing, per denomination.
  void CalculNouSemafors(std::vector<std::int16_t>& Sem, std::vector<std::int16_t>& Faltes) const;
  void RefrescaCashBox();
  // The last RefrescaCashBox read the machine (its counts are not the 0 of a failed read).
  bool cashBoxRead() const { return cashBoxRead_; }
  // How many events the client had read as the last RefrescaCashBox's
  // reply came: a piece reported reaching the cash box after those came
  // after the counts it read.
  std::uint64_t cashBoxReadThrough() const { return cashBoxReadThrough_; }
  // Currency, denominations, registry settings, every level and the
  // pictures; once per connection after the machine has started. Throws
  // when the machine reports no denomination or one twice.
  void Inicialitzar();
  std::int16_t Inicials(std::uint8_t i) const;
  // Also writes the level to the registry (value named by the cents).
  void setInicials(std::uint8_t i, std::int16_t vNewValue);
  std::int32_t Denoms(std::int16_t i) const;
  std::uint8_t NumeroDenominacions() const;
  std::uint8_t NumeroMonedes() const;
  // RefrescaInhibicions, RefrescaMaxims, RefrescaMinims, RefrescaActuals, RefrescaCashBox.
  void CarregaTot();
  void RefrescaMaxims();
  void RefrescaMinims();
  void RefrescaActuals();
  void RefrescaInhibicions();
  // The current levels and cash-box counts after money moved. Levels or
  // cash-box counts that cannot be taken do not undo what the machine did:
  // they leave the model marked unread, and the next operation reads them
  // again.
  void refreshAfterMoneyMoved();
  bool levelsUnread() const { return levelsUnread_; }
  // Money moved where no call could read it: the next operation reads the
  // levels and the cash boxes again.
  void levelsMoved() { levelsUnread_ = true; }
  // 0 accepted and paid out, 1 accepted only, 2 inhibited. The setter keeps
  // the value in the model only.
  std::uint8_t Inhibicions(std::uint8_t i) const;
  void setInhibicions(std::uint8_t i, std::uint8_t vNewValue);
  std::int16_t Actuals(std::uint8_t i) const;
  std::int16_t CashBox(std::uint8_t i) const;
  std::int16_t Maxims(std::uint8_t i) const;
  std::int16_t Critical() const { return critical_; }
  std::int16_t LowNotes(std::uint8_t i) const;
  std::uint8_t LowCoin() const { return lowCoin_; }
  // Value of the change stock: sum of Actuals x Denoms.
  std::int32_t ImportCanvi() const;
  // The amount in currency units with CCDetDec decimals ("#,##0.00"),
  // separators of the process locale, halves to even; no currency sign.
  std::string Formateja(std::int64_t impo) const;
  std::int32_t TiempoAbort() const { return tiempoAbort_; }
  void setTiempoAbort(std::int32_t vNewValue);  // also stored in the registry
  std::int32_t ImportCaixoMonedes() const { return importCaixoMonedes_; }
  std::int32_t ImportCaixoBitllets() const { return importCaixoBitllets_; }
  // Kept only in the registry.
  std::int32_t LastZValue() const;
  void setLastZValue(std::int32_t vNewValue);

 private:
  bool valid(std::size_t i) const { return i < denoms_.size(); }
  bool isCoin(std::size_t i) const { return i < numeroMonedes_; }
  void CalculaLlindars();

  std::size_t numeroMonedes_ = 0;
  std::vector<std::int32_t> denoms_;
  std::vector<std::int16_t> inicials_, maxims_, actuals_, lowNotes_, cashBox_;
  std::vector<std::uint8_t> inhibicions_;
  std::uint8_t lowCoin_ = 0;
  std::int16_t lowThreshold_ = 0;
  std::int16_t critical_ = 0;
  std::map<std::string, std::size_t> keys_;  // "C50", "N500" -> index
  std::int32_t tiempoAbort_ = 45;
  std::int32_t importCaixoMonedes_ = 0;
  std::int32_t importCaixoBitllets_ = 0;
  bool cashBoxRead_ = false;
  std::uint64_t cashBoxReadThrough_ = 0;
  bool levelsUnread_ = false;
};

// Sorts a comma list by numeric value (stable bubble sort); a list holding
// something that is not a number comes back unchanged.
std::string OrdenaLlista(const std::string& llista);

}  // namespace lumo
