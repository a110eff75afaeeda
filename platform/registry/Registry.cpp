/*
 * Keeps a tree of keys with typed values in one text file. Each public call that touches the file
 * first normalises the key path, then goes through `read` or `modify`, which take the file lock,
 * parse the whole file into a Hive and run the caller's lambda on it; `modify` also writes the
 * whole file back when the lambda reports a change. No hive outlives its call, so the file and its
 * lock are the only state that calls and processes share. `serialise` and `parse` have to agree on
 * the format, because each change passes the file through both. Comments are skipped on parsing,
 * so a write drops them.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/codepage/Cp1252.h"
#include "platform/debugout/DebugOut.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace platform::registry {
namespace {

struct NamedValue {
  std::string name;
  Value value;
};

// Keys form a flat list; the tree exists only in the paths. A subkey is a key whose path starts
// with the parent's path and a backslash.
struct Key {
  std::string path;  // as created
  std::vector<NamedValue> values;
};

// The whole hive, keys in file order.
struct Hive {
  std::vector<Key> keys;

  // The pointer leads into `keys`, so adding or erasing a key makes it invalid.
  Key* find(const std::string& path) {
    const std::string folded = winpath::foldName(path);
    for (auto& key : keys) {
      if (winpath::foldName(key.path) == folded) return &key;
    }
    return nullptr;
  }

  // Creates `path` and each missing parent; returns the key.
  Key& create(const std::string& path) {
    // For `SOFTWARE\A\B` the loop tries `SOFTWARE`, `SOFTWARE\A` and the full path, adding what is
    // missing, so a new parent stands before its new child. An empty path gives one key with an
    // empty path, written as `[]`, which holds the values set directly on the root.
    std::string prefix;
    size_t start = 0;
    while (true) {
      const size_t end = path.find('\\', start);
      prefix = path.substr(0, end);
      if (!find(prefix)) keys.push_back(Key{prefix, {}});
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Looked up afresh, since push_back may have moved the keys. It cannot be null: the last pass
    // found or added this path.
    return *find(path);
  }
};

// The result points into `key.values`; deleteValue works out the position to erase from it.
NamedValue* findValue(Key& key, std::string_view name) {
  const std::string folded = winpath::foldName(name);
  for (auto& v : key.values) {
    if (winpath::foldName(v.name) == folded) return &v;
  }
  return nullptr;
}

// "SOFTWARE\\Tillwarden\\" -> "SOFTWARE\Tillwarden"; false for line breaks,
// which the file cannot hold in a key line.
bool normalise(std::string_view key, std::string& out) {
  out.clear();
  std::string part;
  // Runs one step past the end with a made-up backslash, so the last component is flushed like the
  // others. `\SOFTWARE\\Tillwarden\` becomes `SOFTWARE\Tillwarden`, as empty parts are skipped.
  for (size_t i = 0; i <= key.size(); ++i) {
    const char c = i < key.size() ? key[i] : '\\';
    if (c == '\r' || c == '\n') return false;
    if (c != '\\') {
      part += c;
      continue;
    }
    if (part.empty()) continue;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
  }
  return true;
}

// --- the file format -------------------------------------------------------

std::string quotedText(std::string_view text) {
  // Escapes so that any text fits on one line and `unquote` can restore it: a CR LF inside a value
  // becomes `\x0d\x0a` and cannot end the line early. Bytes from 0x80 up, as in UTF-8 letters, go
  // out unchanged.
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string serialise(const Hive& hive) {
  std::string out = "; HKEY_LOCAL_MACHINE\n";
  for (const auto& key : hive.keys) {
    out += "\n[" + key.path + "]\n";
    for (const auto& [name, value] : key.values) {
      out += name.empty() ? std::string("@") : quotedText(name);
      out += '=';
      // The longest text here is "dword:" with eight digits and the NUL, 15 bytes.
      char hex[16];
      switch (value.type) {
        case Type::String:
          out += quotedText(value.text);
          break;
        case Type::DWord:
          std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(value.dword));
          out += hex;
          break;
        case Type::Binary:
          out += "hex:";
          for (size_t i = 0; i < value.bytes.size(); ++i) {
            // The comma goes before each byte but the first, because parseData refuses one at the
            // end. Bytes 1 and 0 give `hex:01,00`; no bytes give a bare `hex:`.
            std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", value.bytes[i]);
            out += hex;
          }
          break;
      }
      out += '\n';
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `pos` and moves past its closing quote.
bool unquote(std::string_view line, size_t& pos, std::string& out) {
  // On success `pos` stands just after the closing quote, where the caller goes on checking. On
  // failure `pos` and `out` may have been changed part of the way.
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return false;
    const char e = line[pos];
    if (e == '"' || e == '\\') {
      out += e;
    } else if (e == 'x' && pos + 2 < line.size() && hexDigit(line[pos + 1]) >= 0 && hexDigit(line[pos + 2]) >= 0) {
      // `\x41` gives 4 * 16 + 1 = 65, the letter A. The loop's own step then moves past the second
      // digit.
      out += static_cast<char>(hexDigit(line[pos + 1]) * 16 + hexDigit(line[pos + 2]));
      pos += 2;
    } else {
      return false;
    }
  }
  return false;
}

// The prefix decides the type. Expects a fresh `value`, because binary data is appended to
// `bytes`.
bool parseData(std::string_view data, Value& value) {
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    value.type = Type::String;
    // Text after the closing quote makes the data invalid.
    return unquote(data, pos, value.text) && pos == data.size();
  }
  if (data.rfind("dword:", 0) == 0) {
    const std::string_view digits = data.substr(6);
    // Exactly eight digits, so the sum below cannot overflow 32 bits. `0000002d` gives 2 * 16 + 13
    // = 45.
    if (digits.size() != 8) return false;
    uint32_t number = 0;
    for (const char c : digits) {
      const int d = hexDigit(c);
      if (d < 0) return false;
      number = number * 16 + static_cast<uint32_t>(d);
    }
    value.type = Type::DWord;
    value.dword = number;
    return true;
  }
  if (data.rfind("hex:", 0) == 0) {
    value.type = Type::Binary;
    const std::string_view bytes = data.substr(4);
    // Each step covers two digits and the comma after them; the last byte has no comma.
    for (size_t i = 0; i < bytes.size(); i += 3) {
      if (i + 2 > bytes.size() || hexDigit(bytes[i]) < 0 || hexDigit(bytes[i + 1]) < 0) return false;
      if (i + 2 < bytes.size() && bytes[i + 2] != ',') return false;
      value.bytes.push_back(static_cast<uint8_t>(hexDigit(bytes[i]) * 16 + hexDigit(bytes[i + 1])));
    }
    // The loop lets a final comma pass: in "01," the only step finds a valid byte and separator,
    // then `i` is 3 and the loop ends.
    return bytes.empty() || bytes.back() != ',';
  }
  return false;
}

// Parses the file's text; false with the line's number and the problem.
bool parse(const std::string& text, Hive& hive, std::string& error) {
  std::istringstream in(text);
  std::string line;
  Key* current = nullptr;
  // Counts blank and comment lines too, so the number in an error matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Returns false itself, so a caller can set the message and leave in one statement.
    const auto fail = [&](const char* problem) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    };
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The last bracket closes the line, so a key path may itself contain `]`.
      const size_t close = line.rfind(']');
      if (close == std::string::npos || close + 1 != line.size()) return fail("a key line ends with ']'");
      std::string path;
      normalise(std::string_view(line).substr(1, close - 1), path);
      // `current` points into the hive's key list. Only this call adds keys, and it sets the
      // pointer anew each time, so it stays valid for the value lines below.
      current = &hive.create(path);  // a key listed twice, or after its child, is one key
      continue;
    }
    if (!current) return fail("a value before the first key");
    NamedValue entry;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!unquote(line, pos, entry.name)) {
      return fail("a value name is a quoted text or @");
    }
    if (pos >= line.size() || line[pos] != '=') return fail("'=' must follow the value name");
    if (!parseData(std::string_view(line).substr(pos + 1), entry.value)) return fail("unreadable value data");
    // Names are compared folded, so "Flag" and "FLAG" in one key also count as a duplicate and
    // fail the whole file.
    if (findValue(*current, entry.name)) return fail("the value appears twice in its key");
    current->values.push_back(std::move(entry));
  }
  return true;
}

// --- access ----------------------------------------------------------------

// Holds the lock of the settings file for one call. The lock lives in a file
// of its own beside it, because writes replace the settings file itself.
class Lock {
 public:
  Lock(const fs::path& file, bool exclusive) {
    const std::string lockFile = file.string() + ".lock";
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      // flock blocks until the lock is free; a signal can interrupt the wait, which then starts
      // again. Readers share the lock, a writer has it alone.
      while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~Lock() {
    // Closing the descriptor also releases the flock, so no separate unlock is needed.
    if (fd_ >= 0) ::close(fd_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Loads the hive; a missing file is an empty one.
long load(const fs::path& file, Hive& hive) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return kSuccess;
  std::string text;
  std::string error;
  if (!winpath::readWholeFile(file, text, error)) {
    debugout::write("registry: " + error);
    return kAccessDenied;
  }
  // A single bad line refuses the whole file. `modify` then returns before it stores, so a damaged
  // file is not overwritten with the part that could be read.
  if (!parse(text, hive, error)) {
    debugout::write("registry: " + file.string() + ", " + error);
    return kBadDb;
  }
  return kSuccess;
}

// Replaces the whole file. The reason for a failure goes only to the debug output; callers just
// get kAccessDenied.
long store(const fs::path& file, const Hive& hive) {
  std::string error;
  if (winpath::replaceFile(file, serialise(hive), error)) return kSuccess;
  debugout::write("registry: " + error);
  return kAccessDenied;
}

template <typename Reader>
long read(Reader reader) {
  const fs::path file = settingsFile();
  // Lives until the return, so `reader` also runs under the lock. `held` is not asked: in a folder
  // that does not exist no lock file can be made, and the load still gives an empty hive.
  Lock lock(file, false);
  Hive hive;
  if (const long status = load(file, hive); status != kSuccess) return status;
  return reader(hive);
}

// Loads, lets `change` edit the hive and stores it when `change` says it
// changed something (by returning kSuccess and setting `changed`).
template <typename Change>
long modify(Change change) {
  const fs::path file = settingsFile();
  std::error_code ec;
  // Has to come before the lock, whose file is created in the same folder.
  fs::create_directories(file.parent_path(), ec);
  // Held from before the load until after the store. If two writers could load the same state, the
  // later store would wipe out the other's change.
  Lock lock(file, true);
  if (!lock.held()) return kAccessDenied;
  Hive hive;
  if (const long status = load(file, hive); status != kSuccess) return status;
  bool changed = false;
  if (const long status = change(hive, changed); status != kSuccess) return status;
  return changed ? store(file, hive) : kSuccess;
}

}  // namespace

fs::path settingsFile() {
  const char* file = std::getenv(kFileVariable);
  // An empty variable counts as unset. It is looked up on each call, so a change of the variable
  // takes effect with the next access.
  return file && *file ? fs::path(file) : winpath::userDataFolder() / "registry.ini";
}

std::vector<uint8_t> Value::raw() const {
  switch (type) {
    case Type::String: {
      const std::string bytes = cp1252::fromUtf8(text);
      std::vector<uint8_t> out(bytes.begin(), bytes.end());
      // The NUL is part of the data, so an empty text gives one zero byte.
      out.push_back(0);
      return out;
    }
    case Type::DWord:
      // Lowest byte first: 0x0102032D gives 2D 03 02 01.
      return {static_cast<uint8_t>(dword), static_cast<uint8_t>(dword >> 8), static_cast<uint8_t>(dword >> 16),
              static_cast<uint8_t>(dword >> 24)};
    case Type::Binary:
      return bytes;
  }
  return {};
}

bool keyExists(std::string_view key) {
  std::string path;
  if (!normalise(key, path)) return false;
  // The root exists as soon as the file loads. A file that cannot be read or parsed answers false,
  // the same as a missing key.
  return read([&](Hive& hive) { return path.empty() || hive.find(path) ? kSuccess : kFileNotFound; }) == kSuccess;
}

long createKey(std::string_view key) {
  std::string path;
  if (!normalise(key, path)) return kInvalidParameter;
  if (path.empty()) return kSuccess;
  return modify([&](Hive& hive, bool& changed) {
    // An existing key is a success without a write.
    changed = !hive.find(path);
    if (changed) hive.create(path);
    return kSuccess;
  });
}

long deleteKey(std::string_view key) {
  std::string path;
  if (!normalise(key, path)) return kInvalidParameter;
  if (path.empty()) return kAccessDenied;  // HKEY_LOCAL_MACHINE itself stays
  return modify([&](Hive& hive, bool& changed) {
    if (!hive.find(path)) return kFileNotFound;
    const std::string folded = winpath::foldName(path);
    std::erase_if(hive.keys, [&](const Key& k) {
      const std::string f = winpath::foldName(k.path);
      // The added backslash limits the match to real subkeys: deleting `SOFTWARE\Till` takes
      // `SOFTWARE\Till\A` but leaves `SOFTWARE\Tillwarden`.
      return f == folded || f.rfind(folded + "\\", 0) == 0;
    });
    changed = true;
    return kSuccess;
  });
}

long queryValue(std::string_view key, std::string_view name, Value& out) {
  std::string path;
  if (!normalise(key, path)) return kInvalidParameter;
  return read([&](Hive& hive) {
    Key* k = hive.find(path);
    NamedValue* v = k ? findValue(*k, name) : nullptr;
    if (!v) return kFileNotFound;
    // Copied, because the hive ends with the call. On any other status `out` is left as it was.
    out = v->value;
    return kSuccess;
  });
}

long setValue(std::string_view key, std::string_view name, const Value& value) {
  std::string path;
  if (!normalise(key, path)) return kInvalidParameter;
  return modify([&](Hive& hive, bool& changed) {
    // The reference stays valid, as no key is added after this.
    Key& k = hive.create(path);
    // Only the data of the value's type is kept.
    Value stored;
    stored.type = value.type;
    if (value.type == Type::String) stored.text = value.text;
    if (value.type == Type::DWord) stored.dword = value.dword;
    if (value.type == Type::Binary) stored.bytes = value.bytes;
    if (NamedValue* v = findValue(k, name))
      v->value = std::move(stored);  // keeps its first spelling
    else
      k.values.push_back(NamedValue{std::string(name), std::move(stored)});
    changed = true;
    return kSuccess;
  });
}

long deleteValue(std::string_view key, std::string_view name) {
  std::string path;
  if (!normalise(key, path)) return kInvalidParameter;
  return modify([&](Hive& hive, bool& changed) {
    Key* k = hive.find(path);
    NamedValue* v = k ? findValue(*k, name) : nullptr;
    if (!v) return kFileNotFound;
    // The distance from the first element turns the pointer into the iterator that erase needs.
    k->values.erase(k->values.begin() + (v - k->values.data()));
    changed = true;
    return kSuccess;
  });
}

std::optional<std::string> readString(std::string_view key, std::string_view name) {
  Value value;
  // A value of another type gives the same answer as a missing one; queryValue tells them apart.
  if (queryValue(key, name, value) != kSuccess || value.type != Type::String) return std::nullopt;
  return value.text;
}

}  // namespace platform::registry
