#pragma once
// A PNG resource composed over a background colour into a picture of the
// PNG's own size: transparent pixels take the colour. A resource that is not
// there gives a 1 x 1 picture of the colour; one that does not decode throws
// PictureError 999 (source "GDI+ Module", "Error loading picture <name>").
#include <memory>
#include <string>

#include "platform/automation/AutomationError.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/StdPicture.h"

namespace lumo {

using Picture = std::shared_ptr<platform::forms::StdPicture>;

class PictureError : public platform::automation::AutomationError {
 public:
  explicit PictureError(const std::string& name)
      : AutomationError(999, "Error loading picture " + name), source_("GDI+ Module") {}
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

Picture LoadPngPicture(const std::string& Nom, const std::string& Tipus, platform::forms::OleColor BackColor);

}  // namespace lumo
