#include "platform/printing/PrintPicture.h"

#include <QImage>

#include <cerrno>
#include <fstream>

namespace platform::printing {

namespace {
constexpr double kTwipsPerPixel = 15;
constexpr int kInvalidPicture = 481;
}  // namespace

PrintPicture::PrintPicture(std::unique_ptr<QImage> image, std::string name)
    : image_(std::move(image)), name_(std::move(name)) {}

PrintPicture::~PrintPicture() = default;

std::shared_ptr<PrintPicture> PrintPicture::load(const std::filesystem::path& file, RunTimeError& error) {
  std::ifstream probe(file, std::ios::binary);
  if (!probe) {
    error = platform::errors::openError(errno);
    return nullptr;
  }
  auto image = std::make_unique<QImage>();
  if (!image->load(QString::fromStdString(file.string()))) {
    error = {kInvalidPicture, "Imagen no válida"};
    return nullptr;
  }
  return std::shared_ptr<PrintPicture>(new PrintPicture(std::move(image), file.filename().string()));
}

double PrintPicture::widthTwips() const { return image_->width() * kTwipsPerPixel; }
double PrintPicture::heightTwips() const { return image_->height() * kTwipsPerPixel; }

}  // namespace platform::printing
