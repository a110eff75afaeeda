/*
 * Writes two fontconfig files into a per-user cache folder and points FONTCONFIG_FILE at the main
 * one, which includes the system's configuration and then the aliases. The variable is set last,
 * after both files are in place, so a failure leaves the environment as it was.
 */
#include "platform/fonts/FontAliases.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/winpath/WholeFile.h"

namespace fs = std::filesystem;

namespace platform::fonts {
namespace {

constexpr const char* kVariable = "FONTCONFIG_FILE";

fs::path cacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return fs::path(cache) / "tillwarden";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "tillwarden";
  // The user id keeps the folders of different users apart in the shared temporary directory.
  return fs::temp_directory_path() / ("tillwarden-" + std::to_string(getuid()));
}

}  // namespace

bool installFontAliases(std::string& error, bool onlyProjectFaces) {
  // A second call in the same process also ends here, since the first one set the variable; the
  // first call's onlyProjectFaces therefore decides.
  if (const char* set = std::getenv(kVariable); set && *set) return true;
  const fs::path folder = cacheFolder() / "fontconfig";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  // Written before the main file, whose include of it has no ignore_missing.
  const fs::path aliases = folder / "tillwarden-fonts.conf";
  // Separate names keep a test run from replacing the configuration of the normal programs.
  const fs::path main = folder / (onlyProjectFaces ? "fonts-project.conf" : "fonts.conf");
  // The empty pattern matches every font and so rejects them; fontconfig lets acceptfont override
  // that for the three families named.
  const std::string onlyLiberation =
      "  <selectfont>\n"
      "    <rejectfont><pattern/></rejectfont>\n"
      "    <acceptfont><pattern><patelt name=\"family\"><string>Liberation Sans</string></patelt></pattern>"
      "</acceptfont>\n"
      "    <acceptfont><pattern><patelt name=\"family\"><string>Liberation Serif</string></patelt></pattern>"
      "</acceptfont>\n"
      "    <acceptfont><pattern><patelt name=\"family\"><string>Liberation Mono</string></patelt></pattern>"
      "</acceptfont>\n"
      "  </selectfont>\n";
  const std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n"
      "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
      "  <include>" +
      aliases.string() + "</include>\n" + (onlyProjectFaces ? onlyLiberation : std::string()) + "</fontconfig>\n";
  // Whole files replaced at once: programs and tests starting side by side
  // read either the old copy or the new one, which are the same.
  if (!winpath::replaceFile(aliases, aliasConfiguration(), error) || !winpath::replaceFile(main, text, error)) {
    return false;
  }
  // The 1 allows overwriting, needed when the variable exists but is empty, a case the check at
  // the top lets through.
  setenv(kVariable, main.c_str(), 1);
  return true;
}

}  // namespace platform::fonts
