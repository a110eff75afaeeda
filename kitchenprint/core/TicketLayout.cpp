/*
 * Builds the lines of a ticket as plain strings, with no state kept between calls. The header,
 * separator and dish lines must agree on their columns, which follow from the two Layout flags.
 * With the time shown they are 40 wide: 5 for units, 1 blank, the dish, 1 blank and 5 for the
 * time, then a blank and 3 for the waiter when waiterNames is off.
 */
#include "kitchenprint/core/TicketLayout.h"

#include <cstdio>

namespace kitchenprint {
namespace {

std::string lastCharacters(std::string text, size_t n) { return text.size() > n ? text.substr(text.size() - n) : text; }
// Pads on the left and cuts on the left too: at width 3, "7" becomes "  7" and "1234" becomes
// "234".
std::string alignRight(const std::string& text, size_t n) { return lastCharacters(std::string(n, ' ') + text, n); }
std::string repeated(char c, size_t n) { return std::string(n, c); }

// The 4 extra characters are the room that the waiter column and its blank would take.
size_t dishWidth(const Layout& layout) { return layout.waiterNames ? 28 : 24; }

}  // namespace

std::string firstCharacters(std::string_view utf8, size_t n, bool pad) {
  size_t characters = 0, end = 0;
  while (end < utf8.size() && characters < n) {
    // Takes a lead byte and then its continuation bytes (10xxxxxx), so a UTF-8 character is never
    // split. "Café" with n = 4 takes 5 bytes.
    ++end;
    while (end < utf8.size() && ((unsigned char)utf8[end] & 0xC0) == 0x80) ++end;
    ++characters;
  }
  std::string out(utf8.substr(0, end));
  if (pad) out += std::string(n - characters, ' ');
  return out;
}

std::string_view TitulosCurso(int course) {
  static constexpr std::string_view kTitles[] = {
      "", "** PRIMEROS **", "** SEGUNDOS **", "** TERCEROS **", "** CUARTOS **", "** QUINTOS **", "** SEXTOS **"};
  return course >= 0 && course <= 6 ? kTitles[course] : std::string_view();
}

std::string courseLine(int course) {
  const std::string_view title = TitulosCurso(course);
  // "** PRIMEROS **" has 14 characters, so (40 - 14) / 2 = 13 blanks go before it. A course
  // without a title gives 20 blanks.
  return std::string((40 - title.size()) / 2, ' ') + std::string(title);
}

std::string columnHeader(const Layout& layout) {
  if (layout.waiterNames) return layout.noTime ? "Unid. Comanda" : "Unid. Comanda" + repeated(' ', 22) + "Hora";
  return "Unid. Comanda" + repeated(' ', 18) + (layout.noTime ? "Ca." : "Hora  Ca.");
}

std::string separatorLine(const Layout& layout) {
  std::string line = "===== " + repeated('=', dishWidth(layout));
  if (!layout.noTime) line += " =====";
  if (!layout.waiterNames) line += " ===";
  return line;
}

std::string unitsText(double units, char decimalSeparator) {
  if (units == 0) return repeated(' ', 5);
  char buffer[40];
  // This format drops trailing zeros: 2.0 gives "2", and 1.5 with a comma as separator gives "
  // 1,5".
  std::snprintf(buffer, sizeof buffer, "%.15g", units);
  std::string text = buffer;
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return alignRight(text, 5);
}

std::string timeText(const std::optional<TimeOfDay>& time) {
  if (!time) return repeated(' ', 5);
  char buffer[8];
  // The remainders keep each part within two digits, so the text fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", time->hour % 100, time->minute % 100);
  return buffer;
}

std::string dishLine(const Layout& layout, const std::string& units, std::string_view dish, const std::string& time,
                     int waiter) {
  std::string line = units + " " + firstCharacters(dish, dishWidth(layout), true);
  if (!layout.noTime) line += " " + time;
  if (!layout.waiterNames) line += " " + alignRight((waiter >= 0 ? " " : "") + std::to_string(waiter), 3);
  return line;
}

std::string roomTableLine(int room, int table, int orderNumber, const std::optional<std::string>& roomName) {
  // Without both a room and a table the order number stands in, and without a positive one the
  // line is empty.
  if (room == 0 || table == 0) return orderNumber > 0 ? "Pedido nº " + std::to_string(orderNumber) : "";
  if (!roomName) return "SALON: " + std::to_string(room) + "   MESA: " + std::to_string(table);
  return "SALON: " + *roomName + "    MESA: " + std::to_string(table);
}

std::string dinersLine(int diners) { return repeated(' ', 5) + alignRight(std::to_string(diners), 3) + " Comensales"; }

// The label takes 7 characters, which leaves 33 of the 40 for the name.
std::string waiterLine(std::string_view name) { return "  CAM: " + firstCharacters(name, 33, false); }

}  // namespace kitchenprint
