/*
 * Expands "|" templates into a caller's buffer, turns cents into text with a decimal comma and
 * reads "|"-ended fields back. ApFormat walks the template once, copying plain characters and
 * handing each code to performCode, which draws arguments in order and writes through Output.
 * Output's position may run beyond the buffer while its writes stop one byte before the end;
 * finish then sets the zero byte and clamps the length.
 */
#include "handlink/core/Templates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace handlink {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Texts handed to the text codes are at most 255 characters.
std::string_view textOf(const ApArg& arg) {
  const char* text = arg.text();
  return std::string_view(text, std::min<size_t>(std::strlen(text), 255));
}

std::string unsignedText(uint32_t value) { return std::to_string(value); }

std::string signedText(int32_t value) { return std::to_string(value); }

// Keeps the lowest `count` decimal digits without the sign and pads with zeros: 7 with 2 gives 07,
// -1234 with 2 gives 34. The 64-bit parameter lets the lowest 32-bit number be negated without
// overflow.
std::string lastDigits(int64_t value, size_t count) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < count) digits.insert(0, count - digits.size(), '0');
  return digits.substr(digits.size() - count);
}

class Output {
 public:
  Output(char* out, size_t capacity) : out_(out), capacity_(capacity) {}

  // The position advances even when the character is dropped, so column arithmetic stays right.
  // Adding 1 to the position, rather than subtracting 1 from the capacity, also makes a capacity
  // of 0 store nothing.
  void put(char c) {
    if (pos_ + 1 < capacity_) out_[pos_] = c;
    ++pos_;
  }
  void put(std::string_view text) {
    for (char c : text) put(c);
  }
  void repeat(char c, size_t count) {
    for (size_t i = 0; i < count && pos_ < capacity_; ++i) put(c);
  }
  size_t pos() const { return pos_; }
  void moveTo(size_t pos) { pos_ = pos; }
  // Positions that were never stored read as a space, so the trimming in code T steps back over
  // them too.
  char at(size_t pos) const { return pos + 1 < capacity_ ? out_[pos] : ' '; }
  uint16_t finish() {
    if (capacity_ == 0) return 0;
    const size_t end = std::min(pos_, capacity_ - 1);
    out_[end] = 0;
    return static_cast<uint16_t>(std::min<size_t>(end, 0xFFFF));
  }

 private:
  char* out_;
  size_t capacity_;
  size_t pos_ = 0;
};

void leftAligned(Output& out, std::string_view text, size_t width, bool wholeWhenNoWidth) {
  if (width == 0) {
    if (wholeWhenNoWidth) out.put(text);
    return;
  }
  out.put(text.substr(0, width));
  if (text.size() < width) out.repeat(' ', width - text.size());
}

// A text wider than the field loses its end, not its start: 12345 at width 3 gives 123.
void rightAligned(Output& out, std::string_view text, size_t width, bool wholeWhenNoWidth) {
  if (width == 0) {
    if (wholeWhenNoWidth) out.put(text);
    return;
  }
  if (text.size() < width) out.repeat(' ', width - text.size());
  out.put(text.substr(0, width));
}

// An odd spare blank goes to the right: abc at width 6 gets (6 - 3) / 2 = 1 blank before and 2
// after.
void centred(Output& out, std::string_view text, size_t width) {
  if (width == 0) return;
  if (text.size() >= width) {
    out.put(text.substr(0, width));
    return;
  }
  const size_t before = (width - text.size()) / 2;
  out.repeat(' ', before);
  out.put(text);
  out.repeat(' ', width - before - text.size());
}

// Stops at one character, so a text of blanks only shrinks to a single blank.
std::string trimmedRight(std::string_view text) {
  size_t end = text.size();
  while (end > 1 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

class Arguments {
 public:
  Arguments(const ApArg* args, size_t count) : it_(args), end_(args + count) {}
  // Once the list is used up this yields the number 0, which text() reads as the empty text and
  // bytes() as null, so a template with too many codes reads nothing beyond the list.
  ApArg next() { return it_ != end_ ? *it_++ : ApArg(int32_t{0}); }

 private:
  const ApArg* it_;
  const ApArg* end_;
};

// The test for 0 is needed because strchr also finds the terminating zero of its list.
bool isCodeLetter(char c) { return c != 0 && std::strchr("|.nB_CAaSTstJiIlLj#EeFODdHhQ", c) != nullptr; }

// Performs one code; `width` is as the digits or "?" left it.
void performCode(Output& out, char code, size_t width, Arguments& args, const char** tmpl) {
  switch (code) {
    case '|':
      out.put('|');
      break;
    case '.':
      out.put('\0');
      break;
    case 'n':
      for (size_t i = 0; i < std::max<size_t>(width, 1) && out.pos() < 0xFFFF; ++i) out.put("\r\n");
      break;
    case 'B':
      out.repeat(' ', width);
      break;
    case '_':
      // Moves to an absolute column of the output: blanks fill the gap when it lies ahead, and
      // otherwise the position goes back, so abcdef followed by column 4 keeps abcd.
      if (width > out.pos())
        out.repeat(' ', width - out.pos());
      else
        out.moveTo(width);
      break;
    case 'C':
      out.repeat(static_cast<char>(args.next().number()), std::max<size_t>(width, 1));
      break;
    case 'A':
      rightAligned(out, textOf(args.next()), width, false);
      break;
    case 'a':
      leftAligned(out, textOf(args.next()), width, false);
      break;
    case 'S':
      rightAligned(out, textOf(args.next()), width, true);
      break;
    // The trailing blanks are taken back from what is already in the buffer: "ab " at width 5
    // writes two blanks, ab and a blank, then the position returns to just after the b.
    case 'T': {
      const size_t start = out.pos();
      std::string_view text = textOf(args.next());
      rightAligned(out, text, width, true);
      size_t last = out.pos();
      while (last > start + 1 && out.at(last - 1) == ' ') --last;
      out.moveTo(std::max(last, start + 1));
      break;
    }
    case 's': {
      std::string_view text = textOf(args.next());
      out.put(width ? text.substr(0, width) : text);
      break;
    }
    case 't': {
      std::string_view text = textOf(args.next());
      // Cutting comes before trimming, so "ab  cd" at width 4 ends as ab.
      const std::string cut(width ? text.substr(0, width) : text);
      out.put(cut.empty() ? cut : trimmedRight(cut));
      break;
    }
    case 'J':
      centred(out, textOf(args.next()), width);
      break;
    case 'i':
      // The cast keeps the low 16 bits, so -1 prints as 65535; the codes l and L print the signed
      // number.
      leftAligned(out, unsignedText(static_cast<uint16_t>(args.next().number())), width, true);
      break;
    case 'I':
      rightAligned(out, unsignedText(static_cast<uint16_t>(args.next().number())), width, false);
      break;
    case 'l':
      leftAligned(out, signedText(args.next().number()), width, true);
      break;
    case 'L':
      rightAligned(out, signedText(args.next().number()), width, false);
      break;
    case 'j':
      centred(out, signedText(args.next().number()), width);
      break;
    // Ten zeros in front leave enough digits to cut from the right: 42 at width 5 gives 00042.
    // Width 0 leaves before the argument is drawn, so the next code receives it.
    case '#': {
      if (width == 0) break;
      const std::string padded = std::string(10, '0') + signedText(args.next().number());
      out.put(std::string_view(padded).substr(padded.size() - std::min(width, padded.size())));
      break;
    }
    case 'E':
    case 'e': {
      const int32_t cents = args.next().number();
      std::string text = ApAmountText(cents);
      // Whole amounts lose their last three characters, the comma and two zeros: 1200 gives 12,
      // while 1250 stays 12,50.
      if (code == 'e' && cents % 100 == 0) text.resize(text.size() - 3);
      if (text.size() < width) out.repeat(' ', width - text.size());
      out.put(text);
      break;
    }
    // Takes two arguments, the number and how many digits stand before the comma: 12345 with 2
    // gives 12,345 and with 0 gives 0,12345.
    case 'F': {
      const std::string digits = signedText(args.next().number());
      const size_t count = static_cast<size_t>(static_cast<uint32_t>(args.next().number()));
      if (count == 0) {
        out.put("0,");
        out.put(digits);
      } else {
        out.put(std::string_view(digits).substr(0, std::min(count, digits.size())));
        out.put(',');
        if (count < digits.size()) out.put(std::string_view(digits).substr(count));
      }
      break;
    }
    case 'O': {
      const int32_t time = args.next().number();
      // The time is hours times 100 plus minutes, so 930 gives 9 and 30, written " 9:30". Both
      // parts stay within two digits, which fits the 8-byte text.
      const int32_t hours = (time / 100) % 100;
      char text[8];
      std::snprintf(text, sizeof text, "%2d:%s", hours < 0 ? -hours : hours, lastDigits(time % 100, 2).c_str());
      out.put(text);
      break;
    }
    case 'D': {
      const std::string digits = lastDigits(args.next().number() % 1000000, 6);
      out.put(digits.substr(0, 2) + "-" + digits.substr(2, 2) + "-" + digits.substr(4, 2));
      break;
    }
    case 'd': {
      const std::string day = lastDigits(static_cast<uint8_t>(args.next().number()), 2);
      const std::string month = lastDigits(static_cast<uint8_t>(args.next().number()), 2);
      const std::string year = lastDigits(static_cast<uint8_t>(args.next().number()), 2);
      out.put(day + "-" + month + "-" + year);
      break;
    }
    // With a width, exactly that many bytes are read, zeros included, so the buffer must hold
    // them; without one, reading ends at the first zero byte.
    case 'H': {
      const uint8_t* bytes = args.next().bytes();
      if (!bytes) break;
      for (size_t i = 0; width ? i < width : bytes[i] != 0; ++i) {
        out.put(kHexDigits[bytes[i] >> 4]);
        out.put(kHexDigits[bytes[i] & 0x0F]);
      }
      break;
    }
    case 'h': {
      const uint8_t byte = static_cast<uint8_t>(args.next().number());
      out.put(kHexDigits[byte >> 4]);
      out.put(kHexDigits[byte & 0x0F]);
      break;
    }
    // Swallows the following template letter without output, which is why the template pointer is
    // passed by address. For the listed letters the argument is dropped as well, so later codes
    // still meet their own.
    case 'Q': {
      const char skipped = **tmpl;
      if (skipped) ++*tmpl;
      if (skipped && std::strchr("ELSTlst", skipped)) args.next();
      break;
    }
    default:
      break;
  }
}

}  // namespace

uint16_t ApFormat(char* out, size_t capacity, const char* tmpl, std::initializer_list<ApArg> args) {
  return ApFormat(out, capacity, tmpl, args.begin(), args.size());
}

uint16_t ApFormat(char* out, size_t capacity, const char* tmpl, const ApArg* list, size_t count) {
  Output output(out, capacity);
  Arguments args(list, count);
  // Widths past the room can show nothing more; keeping them there keeps
  // every loop bounded by the buffer.
  const size_t widthLimit = capacity;
  while (tmpl && *tmpl) {
    const char c = *tmpl++;
    if (c != '|') {
      output.put(c);
      continue;
    }
    size_t width = 0;
    // Digits build the width in decimal, 12 becoming 1 and then 12, while "?" replaces what was
    // gathered. Capping inside the loop keeps a long run of digits from overflowing the next
    // multiplication.
    while (*tmpl && !isCodeLetter(*tmpl)) {
      const char w = *tmpl++;
      if (w == '?')
        width = static_cast<uint16_t>(args.next().number());
      else
        width = width * 10 + static_cast<size_t>(static_cast<int>(static_cast<unsigned char>(w)) - 48);
      width = std::min(width, widthLimit);
    }
    // A template that ends inside a code writes nothing for it.
    if (!*tmpl) break;
    performCode(output, *tmpl++, width, args, &tmpl);
  }
  return output.finish();
}

// The sign is written apart from the digits because -5 divided by 100 is 0 and would lose it; the
// result is -0,05. Widening to 64 bits allows the lowest amount to be negated.
std::string ApAmountText(int32_t cents) {
  const int64_t amount = cents;
  const int64_t absolute = amount < 0 ? -amount : amount;
  char text[24];
  std::snprintf(text, sizeof text, "%s%lld,%d%d", amount < 0 ? "-" : "", static_cast<long long>(absolute / 100),
                static_cast<int>(absolute % 100 / 10), static_cast<int>(absolute % 10));
  return text;
}

uint16_t ApAmountText(int32_t cents, char* out) {
  const std::string text = ApAmountText(cents);
  // The copy includes the zero byte. The longest text, -21474836,48, has 12 characters, hence the
  // 13 bytes asked of the caller.
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<uint16_t>(text.size());
}

uint16_t ApNextField(char* field, size_t fieldSize, int32_t* value, const char* text) {
  if (fieldSize) field[0] = 0;
  *value = 0;
  if (!text || !*text) return 0;
  // An empty field consumes its bar and gives 1, which tells it apart from the 0 at the end of the
  // text.
  if (*text == '|') return 1;
  int32_t sign = 1;
  // Unsigned arithmetic lets long or non-numeric fields wrap without signed overflow. Letters
  // count too: P10 runs through 32 and 321 to 3210.
  uint32_t number = 0;
  size_t consumed = 0;
  size_t written = 0;
  while (text[consumed] && text[consumed] != '|') {
    // The index moves before the control-character test, so skipped characters are still part of
    // the returned count and adding it to the text pointer reaches the next field.
    const auto c = static_cast<unsigned char>(text[consumed++]);
    // Control characters (a line break inside a record) are neither kept
    // nor counted.
    if (c < 32) continue;
    // Only the stored text is cut at the buffer's size; the number and the count go on to the bar.
    if (written + 1 < fieldSize) field[written++] = static_cast<char>(c);
    if (c == '-')
      sign = -1;
    else
      number = number * 10 + static_cast<uint32_t>(static_cast<int>(c) - 48);
  }
  if (fieldSize) field[written] = 0;
  *value = static_cast<int32_t>(static_cast<uint32_t>(sign) * number);
  if (text[consumed] == '|') ++consumed;
  return static_cast<uint16_t>(std::min<size_t>(consumed, 0xFFFF));
}

}  // namespace handlink
