/*
 * Keeps the creatable classes in one process-wide list behind a mutex and makes objects from them.
 * createObject asks the list first, then has loadServer bring in a library whose static
 * initialisers call registerClass, and asks again. Failures to find, load or build come back as a
 * null pointer with the error filled in.
 */
#include "platform/automation/ClassRegistry.h"

#include <exception>
#include <mutex>

#include "platform/automation/ServerTable.h"

namespace platform::automation {

namespace {

struct Entry {
  std::string progId;
  Factory factory;
};

// Library static initialisers register into it, so it is built on first use.
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Returns a copy of the factory, or an empty one for an unknown name, so the caller can run it
// after the lock is released. A factory may then use the registry itself without locking the mutex
// twice.
Factory factoryOf(std::string_view progId) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (const auto& e : r.entries)
    if (sameAutomationName(e.progId, progId)) return e.factory;
  return {};
}

}  // namespace

bool registerClass(std::string progId, Factory factory) {
  if (progId.empty() || !factory) return false;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (const auto& e : r.entries)
    if (sameAutomationName(e.progId, progId)) return false;
  r.entries.push_back({std::move(progId), std::move(factory)});
  return true;
}

bool unregisterClass(std::string_view progId) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return std::erase_if(r.entries, [&](const Entry& e) { return sameAutomationName(e.progId, progId); }) > 0;
}

bool isRegistered(std::string_view progId) { return static_cast<bool>(factoryOf(progId)); }

std::vector<std::string> registeredClasses() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& e : r.entries) names.push_back(e.progId);
  return names;
}

std::shared_ptr<Dispatch> createObject(std::string_view progId, ErrorInfo& error) {
  error = {};
  const auto fail = [&](const std::string& reason) {
    error = {errors::kCannotCreateObject,
             errors::describe(errors::kCannotCreateObject) + ": " + std::string(progId) + ": " + reason};
    return nullptr;
  };
  Factory factory = factoryOf(progId);
  if (!factory) {
    std::string reason;
    if (!loadServer(progId, reason)) return fail(reason);
    // A successful load proves only that the library is in the process, so the name is looked up
    // again.
    factory = factoryOf(progId);
    if (!factory) return fail("its library does not register it");
  }
  try {
    auto object = factory();
    if (!object) return fail("the class made no object");
    return object;
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception become an error here; others reach the caller.
    return fail(e.what());
  }
}

}  // namespace platform::automation
