/*
 * Finds the library that serves a ProgID and loads it into the process. The table is a folder with
 * one file per ProgID, whose first line is the library's path. loadServer resolves that path
 * through serverLibrary and remembers what it has loaded, so a library serving several classes is
 * opened once.
 */
#include "platform/automation/ServerTable.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/automation/TypeInfo.h"

namespace platform::automation {

namespace fs = std::filesystem;

fs::path serverTableFolder() {
  if (const char* folder = std::getenv(kServerTableVariable); folder != nullptr && *folder != '\0') return folder;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::current_path() : self.parent_path()) / kServerTableFolder;
}

std::optional<fs::path> serverLibrary(std::string_view progId, std::string& error) {
  const fs::path folder = serverTableFolder();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    error = "no server table at " + folder.string();
    return std::nullopt;
  }
  for (const auto& entry : it) {
    if (!sameAutomationName(entry.path().filename().string(), progId)) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) {
      error = "empty server entry " + entry.path().string();
      return std::nullopt;
    }
    const fs::path library(line);
    // A relative path starts at the folder that holds the table: with the table in
    // /opt/app/servers, the line lib/a.so gives /opt/app/lib/a.so.
    return library.is_absolute() ? library : folder.parent_path() / library;
  }
  error = "not in the server table " + folder.string();
  return std::nullopt;
}

bool loadServer(std::string_view progId, std::string& error) {
  const auto library = serverLibrary(progId, error);
  if (!library) return false;
  static std::mutex mutex;
  static std::set<fs::path> loaded;
  std::lock_guard lock(mutex);
  if (loaded.count(*library)) return true;
  // The library's static initialisers run inside dlopen while this mutex is held, so they may
  // register classes but must not call loadServer again. The handle is never closed, which keeps
  // the code of registered factories mapped.
  if (dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + library->string();
    return false;
  }
  loaded.insert(*library);
  return true;
}

}  // namespace platform::automation
