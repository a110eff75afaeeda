#pragma once
// One kitchen ticket on its channel: the start sequences, block headers,
// course headings, dish lines and the end (feeds, cut, double height off).
// The kind of channel is chosen when the ticket opens and serves the whole
// ticket. A step that fails because the printer is off or out of paper (75)
// is reported ("Impresora <centre> desconectada ó sin papel") and tried again
// once the user has closed the box.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kitchenprint/core/DisenoTicket.h"
#include "kitchenprint/core/FilasCocina.h"
#include "printchannel/CanalImpresora.h"

namespace kitchenprint {

// KOTPRINT's kind for a port text and direct flag (exact comparisons).
TipoCanal tipoCanalKotprint(std::string_view puerto, int directa);

class TicketCocina {
 public:
  TicketCocina(CanalImpresora& canal, Disposicion disposicion, int numeroPedido, char separadorDecimal)
      : canal_(canal), disposicion_(disposicion), numeroPedido_(numeroPedido), separadorDecimal_(separadorDecimal) {}

  // A new ticket for a centre; nothing is written yet.
  void empezar(std::string descripcionCentro, DatosCentro centro);
  // Opens the channel for the resolved port text and the line's settings and
  // sends the start sequences. An open that fails is not tried again here.
  bool abrir(const std::string& puerto, const LineaTrabajo& l, RunTimeError& error);
  TipoCanal tipo() const { return tipo_; }

  // Every printed line brings the values that end the ticket.
  void anotarCierre(const LineaTrabajo& l);
  // `nombreSalon`: the room's name when rooms are named; `nombreCamarero`
  // is printed with waiter names.
  bool cabeceraBloque(const LineaTrabajo& l, const std::optional<std::string>& nombreSalon,
                      std::string_view nombreCamarero, RunTimeError& error);
  bool curso(int orden, RunTimeError& error);
  bool plato(const LineaTrabajo& l, RunTimeError& error);
  bool cerrar(RunTimeError& error);

  void avisoImpresora() const;

 private:
  bool paso(const std::function<bool(RunTimeError&)>& accion, RunTimeError& error) const;
  bool linea(const std::string& texto, RunTimeError& error);
  bool lineas(int n, RunTimeError& error);
  bool secuencia(const SecuenciaControl& s, bool conFinLinea, RunTimeError& error);

  CanalImpresora& canal_;
  Disposicion disposicion_;
  int numeroPedido_;
  char separadorDecimal_;

  TipoCanal tipo_ = TipoCanal::Ninguno;
  std::string descripcionCentro_;
  DatosCentro centro_;
  int lineasAvance_ = 0, corte_ = 0;  // of the last line printed
  SecuenciaControl secuenciaCorte_;
};

}  // namespace kitchenprint
