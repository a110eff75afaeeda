#pragma once
// Reading a record set's columns into typed values the way the kitchen
// programs read them: a Null where none is allowed is error 94, a value that
// does not fit its 16-bit integer error 6.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kitchenprint/core/TicketLayout.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

using platform::errors::RunTimeError;
using platform::jet::Recordset;
using platform::jet::Value;
using printchannel::SecuenciaControl;

bool readInt16(const Recordset& rs, std::string_view column, int16_t& out, RunTimeError& error);
bool readInt16OrNull(const Recordset& rs, std::string_view column, int16_t ifNull, int16_t& out, RunTimeError& error);
bool readInt32OrNull(const Recordset& rs, std::string_view column, int32_t ifNull, int32_t& out, RunTimeError& error);
bool readDouble(const Recordset& rs, std::string_view column, double& out, RunTimeError& error);
bool readText(const Recordset& rs, std::string_view column, std::string& out, RunTimeError& error);
bool readTextOrNull(const Recordset& rs, std::string_view column, std::string& out, RunTimeError& error);
// Hours and minutes of a date-time column; nothing for Null.
bool readTimeOfDay(const Recordset& rs, std::string_view column, std::optional<TimeOfDay>& out, RunTimeError& error);
// The five columns "<prefix> 1" to "<prefix> 5"; a Null column adds no byte.
bool readSequence(const Recordset& rs, std::string_view prefix, SecuenciaControl& out, RunTimeError& error);

}  // namespace kitchenprint
