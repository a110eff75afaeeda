/*
 * Formats a run-time error for display: number 6 starts as "Error 6,(".
 */
#include "kitchenprint/core/GeneralError.h"

namespace kitchenprint {

std::string generalErrorText(const platform::errors::RunTimeError& error) {
  return "Error " + std::to_string(error.number) + ",(" + error.description + ")";
}

}  // namespace kitchenprint
