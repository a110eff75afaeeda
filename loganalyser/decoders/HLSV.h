#pragma once
// The analyser of the controller service's own text log (`ServiceLog`): the
// log's format version, dates, versions, serial number and machine
// identifier, coin and note cycles, errors and warnings with their counts,
// cash boxes reported missing, the commands received with the money they
// moved, and the time the machine's operations took.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loganalyser/analyser/IAnalizer.h"
#include "loganalyser/records/Moneda.h"

namespace logscope {

class HLSV : public IAnalizer {
 public:
  void ParsejaFitxer(const std::string& fitxer) override;
  void PosParseja(ReportList& ctrl) override;
  void PosParsejaLumo(ReportList& ctrl) override;

 private:
  // Statistics lines in the order first seen, under their key. Keys are
  // looked up as the log's own bytes (Windows-1252) in a table of their
  // own, so counting a line again builds no text; an item's `Nom` is the
  // key in UTF-8.
  class Tally {
   public:
    // Counts one more under `key` (stopping at 32767); the text of the first
    // occurrence stays, so `text()` (Windows-1252) is asked for only then.
    template <class Text>
    Comanda& Compta(std::string_view key, Text&& text) {
      if (Comanda* c = countAgain(key)) return *c;
      return add(key, text());
    }
    Comanda& Compta(std::string_view key) {
      return Compta(key, [] { return std::string_view(); });
    }
    const std::vector<Comanda>& items() const { return items_; }

   private:
    // A key's size and its first sixteen bytes (zeros past its end): most
    // keys, codes and command names, are whole in it.
    struct KeyHead {
      uint64_t word[2] = {};
      size_t size = 0;
      bool operator==(const KeyHead&) const = default;
    };
    static KeyHead headOf(std::string_view key);
    static uint64_t hashOf(const KeyHead& head, std::string_view key);

    // An item's place under the hash of its key, with the head of the key;
    // item 0 marks a free slot.
    struct Slot {
      KeyHead head;
      uint32_t item = 0;
    };

    Comanda* countAgain(std::string_view key);
    Comanda& add(std::string_view key, std::string_view text);
    void place(std::string_view key, uint32_t item);

    std::vector<Comanda> items_;
    std::vector<std::string> keys_;
    std::vector<Slot> slots_;
  };

  void Inicialitza();
  void processLine(std::string_view raw);
  void ComandaRebuda();
  void RespostaCmd();
  void Resposta();
  void EsdevenimentV1();
  void Esdeveniment();
  void TancaOperacio(int64_t tick);
  std::string_view word(size_t i) const;
  std::string_view upperCased(std::string_view t);
  void EscriuInforme(ReportList& ctrl, bool simplified) const;
  void Temps(ReportList& ctrl, bool simplified) const;

  int16_t VersioLog = 3;
  std::string Versions, Dates, NumSerie, IdMaquina;
  int32_t CiclesMonedes = 0, CiclesBitllets = 0;
  Tally Comandes, Errors, Avisos;
  std::array<int16_t, 5> ErrorsCaixons{};
  bool Cronometrant = false;
  int32_t IniciOperacio = 0;
  int32_t TempsTotal = 0, NumOperacions = 0, TempsMax = 0, TempsMin = 0;
  std::string HoraMax = "0", HoraMin = "0";
  std::vector<int32_t> operationTimes;

  // The line being read, as read (Windows-1252), and the words of its
  // message in their own case; the rules compare them without regard to
  // case and upper-case only what they keep.
  std::string_view raw_;
  // Where the line's first blank stands (its size when it has none).
  size_t firstBlank_ = 0;
  // The line split at its blanks, and the words of its message among them.
  std::span<std::string_view> pieces_;
  std::span<const std::string_view> words_;
  // The pieces of a frame or of a word at its "|" separators.
  std::vector<std::string_view> fields_;
  // A key upper-cased for a count.
  std::string key_;
};

}  // namespace logscope
