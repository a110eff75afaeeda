#pragma once
// The lines of a kitchen ticket: block header, course heading, column header,
// separator and dish line, in the four column layouts that two configuration
// values choose. Texts are UTF-8; widths count characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kitchenprint {

struct Layout {
  bool noTime = false;       // OmitirHoraCenPre not 0: 34 columns, no time
  bool waiterNames = false;  // ImprimirNombreCamareroEnCentros not 0: names in the header, no code column
};

struct TimeOfDay {
  int hour = 0, minute = 0;
};

// TitulosCurso: the course headings 1 to 6 ("** PRIMEROS **" ...); 0 is empty.
std::string_view TitulosCurso(int course);
// The heading centred on 40 columns in every layout.
std::string courseLine(int course);

std::string columnHeader(const Layout& layout);
std::string separatorLine(const Layout& layout);

// Five blanks for 0, else the shortest decimal text with `decimalSeparator`,
// right-aligned in five columns (a longer text loses its first characters).
std::string unitsText(double units, char decimalSeparator);
// "hh:nn", or five blanks without a time.
std::string timeText(const std::optional<TimeOfDay>& time);
// The text of the dish line of the layout (what LineaPlato prints).
std::string dishLine(const Layout& layout, const std::string& units, std::string_view dish, const std::string& time,
                     int waiter);

// "Pedido nº <n>" (n > 0) or empty when the room or the table is 0; else the
// room by number, or by name when `roomName` is given.
std::string roomTableLine(int room, int table, int orderNumber, const std::optional<std::string>& roomName);
std::string dinersLine(int diners);
std::string waiterLine(std::string_view name);

// The first `n` characters of a UTF-8 text, padded with blanks to `n` when `pad`.
std::string firstCharacters(std::string_view utf8, size_t n, bool pad);

}  // namespace kitchenprint
