#pragma once
// The text form of the ccTalk-family logs (CLS coin recycler, bulk coin
// validator): comma-separated fields in groups of a label, the command field
// and the response field.
#include <functional>
#include <string>
#include <string_view>

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

using CcTalkPair = std::function<void(const RegistreCR& request, const RegistreCR& reply)>;

// Three fields are read; while the label starts with a digit, or the command
// or the response field does not, the three shift by one field. The aligned
// pair is converted into `request` and `reply` and handed on. The end of
// the text inside a group, or a field that does not convert, ends the
// reading: false, with the reason in `error`. A decoding error thrown by
// `pair` (DecodeError) goes to the caller.
bool readCcTalkText(std::string_view text, RegistreCR& request, RegistreCR& reply, const CcTalkPair& pair,
                    std::string& error);

// The same loop as the text reader that `readDeviceLog` (DeviceLog.h)
// hands a text log to; the reason it ended is dropped.
std::function<void(std::string_view)> ccTalkTextReader(RegistreCR& request, RegistreCR& reply, CcTalkPair pair);

}  // namespace logscope
