#include "platform/winpath/WinPath.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/codepage/Utf8.h"

namespace platform::winpath {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The C.UTF-8 locale maps every Unicode letter, independent of the process
// locale. It is given back when the program or the library that holds this
// layer is unloaded.
class UnicodeLocale {
 public:
  UnicodeLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0))) {}
  ~UnicodeLocale() {
    if (locale_) freelocale(locale_);
  }
  UnicodeLocale(const UnicodeLocale&) = delete;
  UnicodeLocale& operator=(const UnicodeLocale&) = delete;
  locale_t get() const { return locale_; }

 private:
  locale_t locale_;
};

locale_t unicodeLocale() {
  static const UnicodeLocale locale;
  return locale.get();
}

// A name as Windows reads it: its trailing dots and blanks are not part of
// it ("USB." and "USB " are USB). "." and ".." keep their meaning; a name of
// nothing but dots and blanks ("...") is the folder itself, as "." is.
std::string windowsName(std::string name) {
  if (name == "." || name == "..") return name;
  const size_t last = name.find_last_not_of(". ");
  if (last == std::string::npos) return ".";
  name.erase(last + 1);
  return name;
}

std::vector<std::string> splitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  const auto take = [&] {
    if (!current.empty()) parts.push_back(windowsName(std::move(current)));
    current.clear();
  };
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      take();
    } else {
      current += c;
    }
  }
  take();
  return parts;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// The folded form of the character at `pos` of `name` (see foldName),
// appended to `out`; `pos` moves past it.
void foldNext(std::string_view name, size_t& pos, std::string& out) {
  if (static_cast<unsigned char>(name[pos]) < 0x80) {  // most names are ASCII: no look-up in the locale
    out += upperAscii(name[pos++]);
    return;
  }
  const size_t start = pos;
  const char32_t cp = utf8::decode(name, pos);
  if (cp == utf8::kInvalid) {
    out += name[start];  // a stray byte only equals itself
    return;
  }
  const locale_t locale = unicodeLocale();
  utf8::append(out, locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale)) : cp);
}

// foldName(name) == key, told at the first character that differs: most
// names of a folder differ from the one looked for in their first letter.
bool foldsTo(std::string_view name, std::string_view key) {
  std::string character;
  size_t at = 0;
  for (size_t pos = 0; pos < name.size();) {
    character.clear();
    foldNext(name, pos, character);
    if (key.compare(at, character.size(), character) != 0) return false;
    at += character.size();
  }
  return at == key.size();
}

// The entries of a folder as the kernel hands them out: linux_dirent64
// records, one after another, in the chunks they were read in. One read of
// the folder, with no copy of a name.
struct Entries {
  static constexpr size_t kChunk = 32768;
  std::vector<std::pair<std::unique_ptr<char[]>, size_t>> chunks;
};

Entries readEntries(const fs::path& folder) {
  Entries entries;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  for (;;) {
    auto chunk = std::make_unique_for_overwrite<char[]>(Entries::kChunk);
    const ssize_t got = ::getdents64(fd, chunk.get(), Entries::kChunk);
    if (got <= 0) break;
    entries.chunks.emplace_back(std::move(chunk), static_cast<size_t>(got));
  }
  ::close(fd);
  return entries;
}

// Gives each entry to `take` by its name, as a NUL-ended text ("." and ".." not).
template <class Take>
void eachEntry(const Entries& entries, Take&& take) {
  for (const auto& [chunk, size] : entries.chunks) {
    for (size_t at = 0; at < size;) {
      unsigned short length = 0;
      std::memcpy(&length, chunk.get() + at + offsetof(dirent64, d_reclen), sizeof length);
      const char* name = chunk.get() + at + offsetof(dirent64, d_name);
      at += length;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      take(name);
    }
  }
}

// The first in sorted order of the names given that fold to `key`.
struct FirstMatch {
  std::string_view key;
  std::optional<std::string> found;
  void operator()(const char* name) {
    // An ASCII first letter settles most names without a look at the rest.
    if (static_cast<unsigned char>(name[0]) < 0x80 && (key.empty() || key[0] != upperAscii(name[0]))) return;
    if (foldsTo(name, key) && (!found || name < *found)) found = std::string(name);
  }
};

// Names by the form they fold to; where several fold alike, the first in
// sorted order.
using Names = std::unordered_map<std::string, std::string>;

}  // namespace

// What a scope knows of each folder it looked in: the folder's entries, read
// once; what its look-ups found (or, for a name not there, the name as the
// operation goes on to make it). The first name not there is sought in the
// names read; from the second on, in an index of them, made once, so that a
// folder's names are read and indexed once however many are looked up.
struct ListingScope::Listings {
  struct Folder {
    Entries entries;
    Names found;
    std::optional<Names> index;
  };
  std::unordered_map<std::string, Folder> folders;
};

namespace {

thread_local ListingScope::Listings* scopeListings = nullptr;

// The entry of `folder` named `name` without regard to case: the exact
// spelling first, else the first matching name in sorted order.
std::optional<fs::path> findEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
  const std::string key = foldName(name);
  if (!scopeListings) {
    FirstMatch match{key, {}};
    eachEntry(readEntries(folder), match);
    if (!match.found) return std::nullopt;
    return folder / *match.found;
  }
  const auto [listed, first] = scopeListings->folders.try_emplace(folder.string());
  auto& known = listed->second;
  if (first) known.entries = readEntries(folder);
  if (const auto at = known.found.find(key); at != known.found.end()) return folder / at->second;
  std::optional<std::string> found;
  if (known.found.empty()) {
    FirstMatch match{key, {}};
    eachEntry(known.entries, match);
    found = match.found;
  } else {
    if (!known.index) {
      known.index.emplace();
      eachEntry(known.entries, [&](const char* entry) {
        const auto [at, added] = known.index->try_emplace(foldName(entry), entry);
        if (!added && std::string_view(entry) < at->second) at->second = entry;
      });
    }
    if (const auto at = known.index->find(key); at != known.index->end()) found = at->second;
  }
  known.found.emplace(key, found.value_or(name));
  if (!found) return std::nullopt;
  return folder / *found;
}

// Walks `components` down from `start`: "." skipped, ".." back to at most
// `start`, each existing entry matched without regard to case.
fs::path walk(const fs::path& start, const std::vector<std::string>& components) {
  std::vector<fs::path> taken;
  bool existing = true;
  for (const auto& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!taken.empty()) taken.pop_back();
      existing = true;
      continue;
    }
    fs::path here = start;
    for (const auto& t : taken) here /= t;
    std::optional<fs::path> found;
    if (existing) found = findEntry(here, component);
    existing = found.has_value();
    taken.push_back(found ? found->filename() : fs::path(component));
  }
  fs::path result = start;
  for (const auto& t : taken) result /= t;
  return result;
}

// Where a dosdevices entry points: the target of its link (relative links
// count from the dosdevices folder, as in Wine), or the entry itself when it
// is a real folder or file.
std::optional<fs::path> target(const fs::path& entry) {
  std::error_code ec;
  const auto status = fs::symlink_status(entry, ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  if (!fs::is_symlink(status)) return entry;
  fs::path to = fs::read_symlink(entry, ec);
  if (ec) return std::nullopt;
  if (to.is_relative()) to = entry.parent_path() / to;
  return to.lexically_normal();
}

bool isDeviceName(const std::string& name) {
  const std::string upper = foldName(name);
  if (upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1' &&
         upper[3] <= '9';
}

Resolved failure(std::string message) { return Resolved{std::nullopt, std::move(message)}; }

// A device name as Windows reads it: blanks, tabs, line ends and dots after
// it, and a colon with blanks before it, are not part of it ("LPT1 :",
// "LPT1.", and "LPT1" with the line feed that Linux tools end a line with).
std::string deviceName(std::string name) {
  const auto trim = [&] {
    while (!name.empty() && std::string_view(" \t\r\n.").find(name.back()) != std::string_view::npos) name.pop_back();
  };
  trim();
  if (!name.empty() && name.back() == ':') {
    name.pop_back();
    trim();
  }
  return name;
}

// A name that Windows could not create, refused before anything is made of
// it: a control character anywhere, or <>:"|?* after the drive.
std::optional<Resolved> badName(const std::string& path) {
  const size_t from = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || (i >= from && std::string_view("<>:\"|?*").find(char(c)) != std::string_view::npos)) {
      Resolved refused = failure("not a valid file name: " + path);
      refused.badName = true;
      return refused;
    }
  }
  return std::nullopt;
}

Resolved device(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const fs::path folder = dosDevicesFolder();
  if (auto to = target(folder / lower)) return Resolved{*to, {}, true};
  return failure("the device " + name + " is not mapped: no link " + (folder / lower).string());
}

Resolved drive(char letter, const std::vector<std::string>& components) {
  const std::string name = {static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
  const fs::path folder = dosDevicesFolder();
  const auto to = target(folder / name);
  if (!to) {
    return failure(std::string("the drive ") + static_cast<char>(std::toupper(static_cast<unsigned char>(letter))) +
                   ": is not mapped: no link " + (folder / name).string());
  }
  return Resolved{walk(*to, components), {}};
}

Resolved share(const std::vector<std::string>& components) {
  const auto named = [&](size_t i) { return components[i] != "." && components[i] != ".."; };
  if (components.size() < 2 || !named(0) || !named(1)) return failure("a network path needs a host and a share");
  const fs::path folder = dosDevicesFolder();
  const std::string unc = "\\\\" + components[0] + "\\" + components[1];
  std::optional<fs::path> entry = findEntry(folder, "unc");
  if (entry) entry = findEntry(*entry, components[0]);
  if (entry) entry = findEntry(*entry, components[1]);
  const auto to = entry ? target(*entry) : std::nullopt;
  if (!to)
    return failure("the share " + unc + " is not mapped: no link " +
                   (folder / "unc" / components[0] / components[1]).string());
  return Resolved{walk(*to, {components.begin() + 2, components.end()}), {}};
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool hasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// Component-wise prefix test; the rest of `path` below `folder` when it is one.
std::optional<fs::path> below(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *f != *p) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

std::string backslashed(const fs::path& rest) {
  std::string text;
  for (const auto& part : rest) {
    if (part.empty()) continue;
    if (!text.empty()) text += '\\';
    text += part.string();
  }
  return text;
}

}  // namespace

fs::path userDataFolder() {
  const std::string data = variable("XDG_DATA_HOME");
  if (!data.empty()) return fs::path(data) / "tillwarden";
  return fs::path(variable("HOME")) / ".local" / "share" / "tillwarden";
}

fs::path dosDevicesFolder() {
  const std::string folder = variable(kDosDevicesVariable);
  return folder.empty() ? userDataFolder() / "dosdevices" : fs::path(folder);
}

fs::path programFolder() {
  const std::string folder = variable(kProgramFolderVariable);
  if (!folder.empty()) return folder;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

fs::path moduleFolder(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_fname &&
      std::string_view(info.dli_fname).find('/') != std::string_view::npos) {
    std::error_code ec;
    const fs::path file = fs::canonical(info.dli_fname, ec);
    if (!ec) return file.parent_path();
  }
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

Resolved resolve(std::string_view windowsPath, const fs::path& base) {
  std::string path(windowsPath);
  if (path.empty()) return failure("empty path");
  if (path[0] == '/') return Resolved{fs::path(path).lexically_normal(), {}};
  std::replace(path.begin(), path.end(), '/', '\\');

  if (startsWith(path, "\\\\.\\") || startsWith(path, "\\\\?\\")) {
    path.erase(0, 4);
    if (startsWith(foldName(path), "UNC\\")) return share(splitComponents(path.substr(4)));
    if (!hasDrive(path)) {
      if (path.empty() || path.find('\\') != std::string::npos)
        return failure("not a device: " + std::string(windowsPath));
      return device(path);
    }
  } else if (startsWith(path, "\\\\")) {
    if (const auto bad = badName(path)) return *bad;
    return share(splitComponents(path));
  }

  const std::string name = deviceName(path);
  if (isDeviceName(name)) return device(name);
  if (const auto bad = badName(path)) return *bad;
  if (hasDrive(path)) return drive(path[0], splitComponents(path.substr(2)));

  const fs::path from = base.empty() ? programFolder() : base;
  if (path[0] == '\\') {
    const std::string windowsBase = toWindows(from);
    return drive(hasDrive(windowsBase) ? windowsBase[0] : 'c', splitComponents(path));
  }
  return Resolved{walk(from, splitComponents(path)), {}};
}

fs::path inFolder(const fs::path& folder, std::string_view relativeWindowsPath) {
  return walk(folder, splitComponents(relativeWindowsPath));
}

ListingScope::ListingScope() : own_(scopeListings ? nullptr : std::make_unique<Listings>()) {
  if (own_) scopeListings = own_.get();
}

ListingScope::~ListingScope() {
  if (own_) scopeListings = nullptr;
}

std::string foldName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (size_t pos = 0; pos < name.size();) foldNext(name, pos, folded);
  return folded;
}

bool sameName(std::string_view a, std::string_view b) { return foldName(a) == foldName(b); }

namespace {

// toWindows, where a drive C: that covers the path wins over every other
// drive when `driveCFirst`.
std::string spelled(const fs::path& path, bool driveCFirst) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  const fs::path folder = dosDevicesFolder();
  std::string best;
  size_t bestDepth = 0;
  std::optional<fs::path> bestRest;
  const auto consider = [&](const std::string& prefix, const fs::path& entry) {
    const auto to = target(entry);
    if (!to) return;
    const fs::path covered = fs::weakly_canonical(*to, ec);
    const auto rest = below(covered, full);
    const size_t depth =
        driveCFirst && prefix == "C:" ? SIZE_MAX : static_cast<size_t>(std::distance(covered.begin(), covered.end()));
    if (rest && (!bestRest || depth > bestDepth)) best = prefix, bestDepth = depth, bestRest = rest;
  };
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    const std::string name = entry.filename().string();
    if (hasDrive(name) && name.size() == 2) {
      consider(std::string{static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), ':'}, entry);
    } else if (sameName(name, "unc")) {
      std::error_code hostError;
      for (fs::directory_iterator host(entry, hostError), end; !hostError && host != end; host.increment(hostError)) {
        std::error_code shareError;
        for (fs::directory_iterator s(host->path(), shareError), end2; !shareError && s != end2;
             s.increment(shareError)) {
          consider("\\\\" + host->path().filename().string() + "\\" + s->path().filename().string(), s->path());
        }
      }
    }
  }
  if (!bestRest) return full.string();
  const std::string rest = backslashed(*bestRest);
  if (hasDrive(best)) return best + "\\" + rest;
  return rest.empty() ? best : best + "\\" + rest;
}

}  // namespace

std::string toWindows(const fs::path& path) { return spelled(path, false); }

std::string toWindowsOnDriveC(const fs::path& path) { return spelled(path, true); }

}  // namespace platform::winpath
