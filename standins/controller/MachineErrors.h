#pragma once
// The controller's own wording for the refusals and faults the
// simulated machine reports. The client passes the wording on unchanged, so
// it is in the language the client set, Spanish until it sets another: a
// refusal the machine words reads as one the client words itself.
#include <string>

#include "wire/ErrorCodes.h"

namespace standins::controller {

// The languages of SetLanguage: 2 English, any other value Spanish.
inline constexpr int kLanguageEnglish = 2;

// The wording of an error the machine raises, in `language`; "Error <n>" for any other.
std::string machineErrorText(int error, int language);

}  // namespace standins::controller
