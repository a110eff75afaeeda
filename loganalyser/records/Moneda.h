#pragma once
// The small data classes the decoders share: a denomination with a count,
// a line of the service's command statistics, and the collections of
// denominations kept in insertion order under a key of the decoder's choice.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace logscope {

struct Moneda {
  std::string CC;     // currency code
  int32_t valor = 0;  // face value in cents
  int16_t Quantitat = 0;

  // The decimal value followed by the currency code: 500 and EUR give "500EUR".
  std::string ToString() const { return std::to_string(valor) + CC; }
  Moneda Dup() const { return *this; }
};

struct Comanda {
  std::string Nom;
  int16_t Quantitat = 0;
  std::string Descripcio;
  int32_t Import = 0;
};

// Counts and sums of the logs are 16-bit and 32-bit: passing their range is
// a decoding error (DecodeError) and leaves the value as it was.
void add16(int16_t& count, int64_t delta);
void set16(int16_t& count, int64_t value);
void add32(int32_t& sum, int64_t delta);
int32_t multiply32(int64_t a, int64_t b);

class Denominations {
 public:
  Moneda* find(const std::string& key);
  const Moneda* find(const std::string& key) const;
  // Adds `m` under `key`; an existing key keeps its entry.
  Moneda& add(const std::string& key, Moneda m);
  void remove(const std::string& key);
  const std::vector<Moneda>& items() const { return items_; }
  std::vector<Moneda>& items() { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<Moneda> items_;
  std::vector<std::string> keys_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace logscope
