#pragma once
// The text forms of the device logs, converted into the record that the
// binary form holds, so one decoding routine serves both forms.
//
// A line (SSP, SCR) or field (ccTalk) is split at every "0x", or, in the
// ccTalk list form (a field holding a "["), at every "[". The text before the
// first marker is the time; each piece after a marker is one message byte,
// hexadecimal or (list form) decimal. Responses carry their outcome after
// "Status=" (SSP), "#" (ccTalk) or "=" (SCR).
//
// Each converter writes record bytes 0 to 10 and the message bytes and
// leaves the rest of the buffer as it was. It returns false, with the reason
// in `error`, for a text that breaks these rules; the record may then be
// partly written.
#include <string>
#include <string_view>

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

bool ConverteixComandaSSP(std::string_view line, RegistreCR& r, std::string& error);
bool ConverteixRespostaSSP(std::string_view line, RegistreCR& r, std::string& error);
bool ConverteixComandaSCR(std::string_view line, RegistreCR& r, std::string& error);
bool ConverteixRespostaSCR(std::string_view line, RegistreCR& r, std::string& error);
bool ConverteixComandaCLS(std::string_view field, RegistreCR& r, std::string& error);
bool ConverteixRespostaCLS(std::string_view field, RegistreCR& r, std::string& error);

}  // namespace logscope
