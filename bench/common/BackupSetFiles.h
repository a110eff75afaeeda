#pragma once
// A generated backup set for the archive benchmarks: point-of-sale databases
// (rows of text and numbers that compress about as real tables do) and
// button pictures (bitmaps of flat colours with some noise), three quarters
// and one quarter of the size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bench {

// Writes the set into `folder` (PXDatos0..3.MDB, IMGGRU, IMGPLA). False when
// a file could not be written whole (a full disk), which would time a smaller set.
inline bool writeBackupSet(const std::filesystem::path& folder, size_t megabytes) {
  std::mt19937 random(42);
  std::filesystem::create_directories(folder / "IMGGRU");
  std::filesystem::create_directories(folder / "IMGPLA");
  const size_t databaseBytes = megabytes * 1024 * 1024 * 3 / 4;
  for (int d = 0; d < 4; ++d) {
    std::ofstream out(folder / ("PXDatos" + std::to_string(d) + ".MDB"), std::ios::binary);
    std::string row;
    for (size_t written = 0; written < databaseBytes / 4; written += row.size()) {
      row = "ticket " + std::to_string(random() % 100000) + " plato " + std::to_string(random() % 500) + " importe " +
            std::to_string(random() % 10000) + " mesa " + std::to_string(random() % 40) + "\n";
      out << row;
    }
    if (!out.flush()) return false;
  }
  const size_t pictureBytes = megabytes * 1024 * 1024 / 4;
  const size_t pictureSize = 66 * 66 * 3 + 54;
  for (size_t p = 0; p * pictureSize < pictureBytes; ++p) {
    std::string bytes(pictureSize, static_cast<char>(random()));
    for (size_t i = 54; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(random());
    char name[32];
    std::snprintf(name, sizeof name, "%s/%05zu.BMP", p % 2 ? "IMGGRU" : "IMGPLA", p);
    if (!(std::ofstream(folder / name, std::ios::binary) << bytes).flush()) return false;
  }
  return true;
}

}  // namespace bench
