#pragma once
// The analyser of the controller service's own text log (`ServiceLog`): the
// log's format version, dates, versions, serial number and machine
// identifier, coin and note cycles, errors and warnings with their counts,
// cash boxes reported missing, the commands received with the money they
// moved, and the time the machine's operations took.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Statistics lines in the order first seen, under their key.
  class Tally {
   public:
    // Counts one more under `key` (stopping at 32767); the text of the first
    // occurrence stays, so `text()` is asked for only then.
    template <class Text>
    Comanda& Compta(std::string_view key, Text&& text) {
      if (Comanda* c = countAgain(key)) return *c;
      return add(key, std::string(text()));
    }
    Comanda& Compta(std::string_view key) {
      return Compta(key, [] { return std::string(); });
    }
    const std::vector<Comanda>& items() const { return items_; }

   private:
    // Lines are counted under keys given as views, without a copy.
    struct KeyHash {
      using is_transparent = void;
      size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    Comanda* countAgain(std::string_view key);
    Comanda& add(std::string_view key, std::string text);

    std::vector<Comanda> items_;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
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

  // The line being read: as read (Windows-1252) and its message upper-cased
  // and split at every blank.
  std::string_view raw_;
  std::string message_;
  std::vector<std::string_view> words_;
};

}  // namespace logscope
