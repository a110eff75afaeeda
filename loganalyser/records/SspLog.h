#pragma once
// The reading loop of the SSP-family logs (note payout, coin recycler, note
// recycler), binary or text form: every command with the response that
// follows it goes to the decoder as a pair of records.
#include <cstdint>
#include <functional>
#include <string>

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

// Returns false to end the reading.
using SspPair = std::function<bool(const RegistreCR& comanda, const RegistreCR& resposta)>;

struct SspReading {
  int32_t BytesBrossa = 0;  // bytes skipped in a binary log looking for a command
  std::string error;        // why the reading ended early, empty when it reached the end
};

// Binary form: bytes before a command ("C") are garbage; the record after a
// command is taken at once: a response ("R") makes a pair, any other record
// replaces the command. A record cut short by the end of the file ends the
// reading. Text form: groups of one skipped line and then line pairs until
// the second line of a pair holds "Status="; a line that does not convert,
// or the end of the file inside a group, ends the reading.
//
// `comanda` and `resposta` are the decoder's two record buffers, reused for
// every message.
SspReading readSspLog(const std::string& fitxer, RegistreCR& comanda, RegistreCR& resposta, const SspPair& parella);

}  // namespace logscope
