#pragma once
// Reading a record set's columns into typed values the way the kitchen
// programs read them: a Null where none is allowed is error 94, a value that
// does not fit its 16-bit integer error 6.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kitchenprint/core/DisenoTicket.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

using platform::jet::Recordset;
using platform::jet::Value;

bool entero16(const Recordset& rs, std::string_view nombre, int16_t& out, RunTimeError& error);
bool entero16ONulo(const Recordset& rs, std::string_view nombre, int16_t siNulo, int16_t& out, RunTimeError& error);
bool entero32ONulo(const Recordset& rs, std::string_view nombre, int32_t siNulo, int32_t& out, RunTimeError& error);
bool real(const Recordset& rs, std::string_view nombre, double& out, RunTimeError& error);
bool texto(const Recordset& rs, std::string_view nombre, std::string& out, RunTimeError& error);
bool textoONulo(const Recordset& rs, std::string_view nombre, std::string& out, RunTimeError& error);
// Hours and minutes of a date-time column; nothing for Null.
bool horaMinutos(const Recordset& rs, std::string_view nombre, std::optional<HoraMinutos>& out, RunTimeError& error);
// The five columns "<prefijo> 1" to "<prefijo> 5"; a Null column adds no byte.
bool secuencia(const Recordset& rs, std::string_view prefijo, SecuenciaControl& out, RunTimeError& error);

}  // namespace kitchenprint
