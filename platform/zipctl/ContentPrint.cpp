/*
 * Prints a file by its size and SHA-256, and looks for that print among known ones, with the cheap
 * size test ahead of the full read.
 */
#include "platform/zipctl/ContentPrint.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::zipctl {

std::optional<ContentPrint> printOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::string buffer(1 << 20, '\0');
  uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    // The last read comes up short and ends the loop, yet its bytes are hashed first; an empty
    // file passes here once with n = 0.
    if (EVP_DigestUpdate(hash.get(), buffer.data(), n) != 1) return std::nullopt;
    size += n;
  }
  // A loop ended by anything but the end of the file means a read error, and a print of part of
  // the bytes would be wrong.
  if (!in.eof()) return std::nullopt;
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(hash.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1)
    return std::nullopt;
  digest.resize(length);
  return ContentPrint{size, digest};
}

int matchingPrint(const fs::path& file, const std::vector<ContentPrint>& prints) {
  std::error_code error;
  const uint64_t size = fs::file_size(file, error);
  // With no prints at all, this also returns -1.
  if (error || std::none_of(prints.begin(), prints.end(), [size](const auto& p) { return p.size == size; })) return -1;
  const auto print = printOf(file);
  if (!print) return -1;
  // Of equal prints, the first index is returned.
  const auto found = std::find(prints.begin(), prints.end(), *print);
  return found == prints.end() ? -1 : static_cast<int>(found - prints.begin());
}

}  // namespace platform::zipctl
