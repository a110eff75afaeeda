#pragma once
// The standard picture object. An empty picture has no handle (0), and holders
// treat it as no picture at all.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QImage>

#include "platform/forms/PropertyBag.h"

namespace platform::forms {

class StdPicture {
 public:
  StdPicture() = default;
  explicit StdPicture(QImage image);

  std::uint64_t handle() const { return image_.isNull() ? 0 : std::uint64_t(image_.cacheKey()); }
  const QImage& image() const { return image_; }
  int widthPixels() const { return image_.width(); }
  int heightPixels() const { return image_.height(); }

  // LoadPicture: a picture from a file (BMP, PNG, JPEG, GIF, ICO); an empty
  // path gives an empty picture, as LoadPicture("") does.
  static std::shared_ptr<StdPicture> loadPicture(const std::filesystem::path& path, std::string& error);

  // The standard persistence of the object: the picture as PNG bytes, none
  // for an empty picture.
  Bytes save() const;
  static std::shared_ptr<StdPicture> load(const Bytes& bytes, std::string& error);

 private:
  QImage image_;
};

}  // namespace platform::forms
