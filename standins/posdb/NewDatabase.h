#pragma once
// One empty database of the point-of-sale folder, created for the tests and
// the CreatePosDatabases tool. A file that is already there is refused, so a
// folder's real data is never written over.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace standins::posdb {

std::unique_ptr<platform::jet::Database> createDatabase(const std::filesystem::path& file,
                                                        platform::errors::RunTimeError& error);

// Creates the file and runs the statements on it, in order.
bool createDatabase(const std::filesystem::path& file, const std::vector<std::string>& statements,
                    platform::errors::RunTimeError& error);

}  // namespace standins::posdb
