#include "platform/printing/PrintPicture.h"

#include <QImage>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>

namespace platform::printing {

namespace {
constexpr double kTwipsPerPixel = 15;
constexpr int kInvalidPicture = 481;
}  // namespace

PrintPicture::PrintPicture(std::unique_ptr<QImage> image, std::string name)
    : image_(std::move(image)), name_(std::move(name)) {}

PrintPicture::~PrintPicture() = default;

std::shared_ptr<PrintPicture> PrintPicture::load(const std::filesystem::path& file, RunTimeError& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = platform::errors::openError(errno);
    return nullptr;
  }
  // Read here, not by Qt: a folder name that is not UTF-8 (a program folder
  // named in Windows-1252) would not survive the trip through a QString.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto image = std::make_unique<QImage>();
  if (in.bad() || bytes.size() > std::size_t(std::numeric_limits<int>::max()) ||
      !image->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) {
    error = {kInvalidPicture, "Imagen no válida"};
    return nullptr;
  }
  return std::shared_ptr<PrintPicture>(new PrintPicture(std::move(image), file.filename().string()));
}

double PrintPicture::widthTwips() const { return image_->width() * kTwipsPerPixel; }
double PrintPicture::heightTwips() const { return image_->height() * kTwipsPerPixel; }

}  // namespace platform::printing
