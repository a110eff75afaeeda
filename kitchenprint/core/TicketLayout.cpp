#include "kitchenprint/core/DisenoTicket.h"

#include <cstdio>

namespace kitchenprint {
namespace {

std::string ultimos(std::string text, size_t n) { return text.size() > n ? text.substr(text.size() - n) : text; }
std::string alinearDerecha(const std::string& text, size_t n) { return ultimos(std::string(n, ' ') + text, n); }
std::string repetir(char c, size_t n) { return std::string(n, c); }

size_t anchoDescripcion(const Disposicion& d) { return d.nombresCamarero ? 28 : 24; }

}  // namespace

std::string primeros(std::string_view utf8, size_t n, bool rellenar) {
  size_t characters = 0, end = 0;
  while (end < utf8.size() && characters < n) {
    ++end;
    while (end < utf8.size() && ((unsigned char)utf8[end] & 0xC0) == 0x80) ++end;
    ++characters;
  }
  std::string out(utf8.substr(0, end));
  if (rellenar) out += std::string(n - characters, ' ');
  return out;
}

std::string_view tituloCurso(int orden) {
  static constexpr std::string_view kTitulos[] = {
      "", "** PRIMEROS **", "** SEGUNDOS **", "** TERCEROS **", "** CUARTOS **", "** QUINTOS **", "** SEXTOS **"};
  return orden >= 0 && orden <= 6 ? kTitulos[orden] : std::string_view();
}

std::string lineaCurso(int orden) {
  const std::string_view titulo = tituloCurso(orden);
  return std::string((40 - titulo.size()) / 2, ' ') + std::string(titulo);
}

std::string cabeceraColumnas(const Disposicion& d) {
  if (d.nombresCamarero) return d.sinHora ? "Unid. Comanda" : "Unid. Comanda" + repetir(' ', 22) + "Hora";
  return "Unid. Comanda" + repetir(' ', 18) + (d.sinHora ? "Ca." : "Hora  Ca.");
}

std::string separador(const Disposicion& d) {
  std::string line = "===== " + repetir('=', anchoDescripcion(d));
  if (!d.sinHora) line += " =====";
  if (!d.nombresCamarero) line += " ===";
  return line;
}

std::string textoUnidades(double unidades, char separadorDecimal) {
  if (unidades == 0) return repetir(' ', 5);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", unidades);
  std::string text = buffer;
  for (char& c : text)
    if (c == '.') c = separadorDecimal;
  return alinearDerecha(text, 5);
}

std::string textoHora(const std::optional<HoraMinutos>& hora) {
  if (!hora) return repetir(' ', 5);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", hora->hora % 100, hora->minutos % 100);
  return buffer;
}

std::string lineaPlato(const Disposicion& d, const std::string& unidades, std::string_view descripcion,
                       const std::string& hora, int camarero) {
  std::string line = unidades + " " + primeros(descripcion, anchoDescripcion(d), true);
  if (!d.sinHora) line += " " + hora;
  if (!d.nombresCamarero) line += " " + alinearDerecha((camarero >= 0 ? " " : "") + std::to_string(camarero), 3);
  return line;
}

std::string lineaSalonMesa(int salon, int mesa, int numeroPedido, const std::optional<std::string>& nombreSalon) {
  if (salon == 0 || mesa == 0) return numeroPedido > 0 ? "Pedido nº " + std::to_string(numeroPedido) : "";
  if (!nombreSalon) return "SALON: " + std::to_string(salon) + "   MESA: " + std::to_string(mesa);
  return "SALON: " + *nombreSalon + "    MESA: " + std::to_string(mesa);
}

std::string lineaComensales(int comensales) {
  return repetir(' ', 5) + alinearDerecha(std::to_string(comensales), 3) + " Comensales";
}

std::string lineaCamarero(std::string_view nombre) { return "  CAM: " + primeros(nombre, 33, false); }

}  // namespace kitchenprint
