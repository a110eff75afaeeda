#pragma once
// The lines of a kitchen ticket: block header, course heading, column header,
// separator and dish line, in the four column layouts that two configuration
// values choose. Texts are UTF-8; widths count characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kitchenprint {

struct Disposicion {
  bool sinHora = false;          // OmitirHoraCenPre not 0: 34 columns, no time
  bool nombresCamarero = false;  // ImprimirNombreCamareroEnCentros not 0: names in the header, no code column
};

struct HoraMinutos {
  int hora = 0, minutos = 0;
};

// Course headings 1 to 6 ("** PRIMEROS **" ...); 0 is empty.
std::string_view tituloCurso(int orden);
// The heading centred on 40 columns in every layout.
std::string lineaCurso(int orden);

std::string cabeceraColumnas(const Disposicion& d);
std::string separador(const Disposicion& d);

// Five blanks for 0, else the shortest decimal text with `separadorDecimal`,
// right-aligned in five columns (a longer text loses its first characters).
std::string textoUnidades(double unidades, char separadorDecimal);
// "hh:nn", or five blanks without a time.
std::string textoHora(const std::optional<HoraMinutos>& hora);
std::string lineaPlato(const Disposicion& d, const std::string& unidades, std::string_view descripcion,
                       const std::string& hora, int camarero);

// "Pedido nº <n>" (n > 0) or empty when the room or the table is 0; else the
// room by number, or by name when `nombreSalon` is given.
std::string lineaSalonMesa(int salon, int mesa, int numeroPedido, const std::optional<std::string>& nombreSalon);
std::string lineaComensales(int comensales);
std::string lineaCamarero(std::string_view nombre);

// The first `n` characters of a UTF-8 text, padded with blanks to `n` when `rellenar`.
std::string primeros(std::string_view utf8, size_t n, bool rellenar);

}  // namespace kitchenprint
