#pragma once
// A picture that a program paints on the printer at its natural size (a
// logo): loaded once from a file, 15 twips to a pixel as on the screen.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/errors/RunTimeError.h"

class QImage;

namespace platform::printing {

using platform::errors::RunTimeError;

class PrintPicture {
 public:
  // A file that is not there is error 53; one that holds no picture, 481.
  static std::shared_ptr<PrintPicture> load(const std::filesystem::path& file, RunTimeError& error);
  ~PrintPicture();

  double widthTwips() const;
  double heightTwips() const;
  // The file's own name, which the file printer records.
  const std::string& name() const { return name_; }
  const QImage& image() const { return *image_; }

 private:
  PrintPicture(std::unique_ptr<QImage> image, std::string name);
  std::unique_ptr<QImage> image_;
  std::string name_;
};

}  // namespace platform::printing
