/*
 * Turns a list of Windows file patterns into the regular files they name, each with the name it is
 * stored under. expandItemList drives the rest: it splits the list, cuts each pattern at its last
 * separator into folder and name, resolves the folder and tests its entries one by one. Folders
 * are not searched below their own level. No state is kept between calls.
 */
#include "platform/zipctl/ItemList.h"

#include <algorithm>
#include <system_error>

#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Both texts are folded already; `?` takes one whole UTF-8 character.
bool match(std::string_view p, std::string_view n) {
  // starP is the last `*` met and starN where the name goes on after its run. On a mismatch that
  // run grows by one and matching restarts behind the star: "*12" against "112" fails at the
  // second 1, then succeeds with the star holding the first. Going back to the last star is
  // enough.
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && p[pi] == '?') {
      ++pi;
      ++ni;
      while (ni < n.size() && isContinuation(n[ni])) ++ni;
    } else if (pi < p.size() && p[pi] == n[ni]) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

std::vector<std::string> splitItemList(std::string_view list) {
  std::vector<std::string> specs;
  size_t i = 0;
  while (i < list.size()) {
    if (list[i] == ' ') {
      ++i;
    } else if (list[i] == '"') {
      const size_t end = list.find('"', i + 1);
      // A quote left open runs to the end of the list; an empty pair gives no pattern.
      const size_t stop = end == std::string_view::npos ? list.size() : end;
      if (stop > i + 1) specs.emplace_back(list.substr(i + 1, stop - i - 1));
      i = stop + 1;
    } else {
      const size_t end = std::min(list.find(' ', i), list.size());
      specs.emplace_back(list.substr(i, end - i));
      i = end;
    }
  }
  return specs;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  const std::string p = winpath::foldName(pattern);
  const std::string n = winpath::foldName(name);
  // The whole pattern goes first; only then may ".*" be dropped, so "12.*" takes "12" through "12"
  // alone.
  if (match(p, n)) return true;
  // "*.*" and "name.*" also take names without any dot.
  return p.size() >= 2 && p.ends_with(".*") && n.find('.') == std::string::npos &&
         match(std::string_view(p).substr(0, p.size() - 2), n);
}

std::string withoutDrive(std::string_view windowsPath) {
  std::string path(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.starts_with("//")) {
    // \\host\share\rest: the share takes the place of the drive.
    size_t cut = path.find('/', 2);
    // In "//host/share/PX" the cut falls on the slash after the share, leaving "/PX"; with no such
    // slash nothing is left.
    cut = cut == std::string::npos ? path.size() : path.find('/', cut + 1);
    path.erase(0, cut == std::string::npos ? path.size() : cut);
  } else if (path.size() >= 2 && path[1] == ':') {
    path.erase(0, 2);
  }
  const size_t first = path.find_first_not_of('/');
  path.erase(0, first == std::string::npos ? path.size() : first);
  while (path.ends_with('/')) path.pop_back();
  return path;
}

std::vector<ListedFile> expandItemList(std::string_view list) {
  std::vector<ListedFile> files;
  for (const std::string& spec : splitItemList(list)) {
    const size_t cut = spec.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : spec.substr(0, cut);
    const std::string pattern = cut == std::string::npos ? spec : spec.substr(cut + 1);
    const auto resolved = winpath::resolve(folder.empty() ? std::string(".") : folder);
    if (!resolved) continue;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    // A folder that cannot be opened sets the error and yields no entries, so the loop is skipped.
    for (const auto& entry : fs::directory_iterator(*resolved.path, error))
      if (entry.is_regular_file(error) && matchesWildcard(pattern, entry.path().filename().string()))
        entries.push_back(entry);
    // Directory order is unspecified. Sorting within one pattern keeps the list's own order, and a
    // file that two patterns name appears twice.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    const std::string stored = withoutDrive(folder);
    for (const auto& entry : entries) {
      const std::string name = entry.path().filename().string();
      files.push_back({entry.path(), stored.empty() ? name : stored + "/" + name, entry.file_size(error)});
    }
  }
  return files;
}

}  // namespace platform::zipctl
