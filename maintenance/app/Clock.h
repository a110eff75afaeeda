#pragma once
// The date and time the maintenance tools log and compare, in the forms the
// databases keep ("2026-12-15", "06:30:00").
#include <string>

namespace maintenance {

std::string currentDate();
std::string currentTime();

}  // namespace maintenance
