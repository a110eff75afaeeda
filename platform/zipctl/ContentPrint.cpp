#include "platform/zipctl/ContentPrint.h"

#include <QCryptographicHash>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::zipctl {

std::optional<ContentPrint> printOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::string buffer(1 << 20, '\0');
  uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(n)));
    size += n;
  }
  if (!in.eof()) return std::nullopt;
  const QByteArray digest = hash.result();
  return ContentPrint{size, std::string(digest.constData(), static_cast<size_t>(digest.size()))};
}

int matchingPrint(const fs::path& file, const std::vector<ContentPrint>& prints) {
  std::error_code error;
  const uint64_t size = fs::file_size(file, error);
  if (error || std::none_of(prints.begin(), prints.end(), [size](const auto& p) { return p.size == size; })) return -1;
  const auto print = printOf(file);
  if (!print) return -1;
  const auto found = std::find(prints.begin(), prints.end(), *print);
  return found == prints.end() ? -1 : static_cast<int>(found - prints.begin());
}

}  // namespace platform::zipctl
