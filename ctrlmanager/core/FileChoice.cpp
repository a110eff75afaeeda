/*
 * Converts file choices between the forms the dialog and its callers use. fileDialogResult packs
 * full paths into a result and chosenPaths unpacks them, so both must agree on the list's layout:
 * the folder, the names, then two empty items. nameFilters works apart from them.
 */
#include "ctrlmanager/core/FileChoice.h"

#include <filesystem>

namespace ctrlmanager {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == text.npos ? text.npos : at - start));
    // Checked after the part is stored, so an empty text gives one empty part.
    if (at == text.npos) return parts;
    start = at + 1;
  }
}

}  // namespace

FileDialogResult fileDialogResult(const std::vector<std::string>& chosen) {
  FileDialogResult result;
  if (chosen.empty()) return result;
  if (chosen.size() == 1) {
    result.kind = FileDialogResult::Path;
    result.path = chosen.front();
    return result;
  }
  result.kind = FileDialogResult::List;
  result.items.push_back(std::filesystem::path(chosen.front()).parent_path().string());
  for (const auto& path : chosen) result.items.push_back(std::filesystem::path(path).filename().string());
  result.items.emplace_back();
  result.items.emplace_back();
  return result;
}

std::vector<std::string> chosenPaths(const FileDialogResult& result) {
  if (result.kind == FileDialogResult::Path) return {result.path};
  std::vector<std::string> paths;
  if (result.kind != FileDialogResult::List || result.items.size() < 3) return paths;
  // Stops before the two closing empty items: two files make five items, and i takes 1 and 2.
  for (std::size_t i = 1; i + 2 < result.items.size(); ++i)
    paths.push_back((std::filesystem::path(result.items[0]) / result.items[i]).string());
  return paths;
}

std::vector<std::string> nameFilters(std::string_view filter) {
  const auto parts = split(filter, '|');
  std::vector<std::string> filters;
  // Goes pair by pair; a last description without patterns is left out.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns;
    for (const auto& pattern : split(parts[i + 1], ';')) patterns += (patterns.empty() ? "" : " ") + pattern;
    filters.push_back(parts[i] + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace ctrlmanager
