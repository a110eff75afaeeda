#pragma once
// The general error message of the kitchen programs, in a box titled with
// the program's name: "Error " + number + ",(" + description + ")".
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace kitchenprint {

std::string textoErrorGeneral(const platform::errors::RunTimeError& error);
void mostrarError(const platform::errors::RunTimeError& error, std::string_view programa);

}  // namespace kitchenprint
