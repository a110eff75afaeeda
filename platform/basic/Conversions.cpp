#include "platform/basic/Conversions.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/basic/Trimmed.h"

namespace platform::basic {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Walks a text the way a syntax reads it: the blanks before the number are
// passed over at once, the ones inside it as they come when it says so.
class Cursor {
 public:
  Cursor(std::string_view text, const NumberSyntax& syntax) : text_(text), syntax_(syntax) { skipBlanks(); }
  // The next character that counts, '\0' at the end (without taking it).
  char peek() {
    if (syntax_.blanksInside) skipBlanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  void advance() { ++at_; }
  std::size_t at() const { return at_; }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && isIn(text_[at_], syntax_.blanks)) ++at_;
  }

  std::string_view text_;
  const NumberSyntax& syntax_;
  std::size_t at_ = 0;
};

// Takes the digits that come next onto `out`; whether there were any.
bool takeDigits(Cursor& in, std::string& out) {
  bool any = false;
  for (char c; isDigit(c = in.peek()); in.advance(), any = true) out.push_back(c);
  return any;
}

// The number at the start of a text, written plainly for from_chars
// ("-12.5e3"): empty when there is none. `end` is where the number's last
// character stands plus one.
std::string leadingNumber(std::string_view text, const NumberSyntax& syntax, std::size_t& end) {
  Cursor in(text, syntax);
  std::string net;
  if (const char sign = in.peek(); sign == '-' || sign == '+') {
    if (sign == '-') net.push_back('-');
    in.advance();
  }
  bool hasDigits = takeDigits(in, net);
  end = in.at();
  if (in.peek() == '.') {
    in.advance();
    std::string decimals;
    if (takeDigits(in, decimals)) {
      net += '.' + decimals;
      hasDigits = true;
    }
    if (hasDigits) end = in.at();
  }
  if (!hasDigits) return {};
  if (const char letter = in.peek(); letter != '\0' && isIn(letter, syntax.exponentLetters)) {
    in.advance();
    std::string exponent = "e";
    if (const char sign = in.peek(); sign == '-' || sign == '+') {
      exponent.push_back(sign);
      in.advance();
    }
    if (takeDigits(in, exponent)) {
      net += exponent;
      end = in.at();
    }
  }
  return net;
}

// from_chars reads "." as the decimal point whatever the process locale says.
double valueOf(const std::string& net) {
  double value = 0;
  const auto result = std::from_chars(net.data(), net.data() + net.size(), value);
  if (result.ec == std::errc::result_out_of_range) return net[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return value;
}

}  // namespace

double roundHalfEven(double value) { return std::nearbyint(value); }

std::optional<std::int64_t> roundedWithin(double value, std::int64_t low, std::int64_t high) {
  const double whole = roundHalfEven(value);
  if (!(whole >= double(low) && whole <= double(high))) return std::nullopt;
  return std::int64_t(whole);
}

double Val(std::string_view text, const NumberSyntax& syntax) {
  std::size_t end = 0;
  const std::string net = leadingNumber(text, syntax, end);
  return net.empty() ? 0.0 : valueOf(net);
}

std::optional<double> strictVal(std::string_view text, const NumberSyntax& syntax) {
  text = trimmed(text, syntax.blanks);
  const NumberSyntax inOnePiece{syntax.blanks, false, syntax.exponentLetters};
  std::size_t end = 0;
  const std::string net = leadingNumber(text, inOnePiece, end);
  if (net.empty() || end != text.size()) return std::nullopt;
  return valueOf(net);
}

std::optional<double> numericValue(std::string_view text, std::string_view blanks) {
  text = trimmed(text, blanks);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform::basic
