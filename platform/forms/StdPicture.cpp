/*
 * Decodes a picture from a file or from stored bytes and encodes it back as PNG. In both loaders
 * an empty input gives an empty picture object, while a failure gives nullptr, so callers can tell
 * the two apart.
 */
#include "platform/forms/StdPicture.h"

#include <QBuffer>
#include <QImageReader>

#include <limits>

#include "platform/winpath/WholeFile.h"

namespace platform::forms {

StdPicture::StdPicture(QImage image) : image_(std::move(image)) {}

std::shared_ptr<StdPicture> StdPicture::loadPicture(const std::filesystem::path& path, std::string& error) {
  if (path.empty()) return std::make_shared<StdPicture>();
  // Read here, not by Qt: a file name that is not UTF-8 would not survive
  // the trip through a QString.
  std::string bytes;
  if (!platform::winpath::readWholeFile(path, bytes, error)) return nullptr;
  // Shares the memory of bytes without copying it, so bytes must stay unchanged until the reader
  // is done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  QImage image = reader.read();
  if (image.isNull()) {
    error = "cannot load picture " + path.string() + ": " + reader.errorString().toStdString();
    return nullptr;
  }
  return std::make_shared<StdPicture>(std::move(image));
}

Bytes StdPicture::save() const {
  // No bytes at all stand for the empty picture, which load() turns back into one.
  if (image_.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image_.save(&buffer, "PNG");
  return Bytes(png.begin(), png.end());
}

std::shared_ptr<StdPicture> StdPicture::load(const Bytes& bytes, std::string& error) {
  if (bytes.empty()) return std::make_shared<StdPicture>();
  QImage image;
  // The length is passed as an int, so a larger size is refused before the cast could change it.
  if (bytes.size() > std::size_t(std::numeric_limits<int>::max()) ||
      !image.loadFromData(bytes.data(), int(bytes.size()))) {
    error = "stored picture cannot be read";
    return nullptr;
  }
  return std::make_shared<StdPicture>(std::move(image));
}

}  // namespace platform::forms
