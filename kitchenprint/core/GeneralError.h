#pragma once
// The general error message of the kitchen programs:
// "Error " + number + ",(" + description + ")".
#include <string>

#include "platform/errors/RunTimeError.h"

namespace kitchenprint {

std::string generalErrorText(const platform::errors::RunTimeError& error);

}  // namespace kitchenprint
