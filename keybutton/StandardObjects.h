#pragma once
// The late-bound faces of the standard font and picture objects, as the
// button's Fuente and Picture members hand them to late-bound callers and
// take them back. The face shares the object: a change made through it is a
// change of the caption's own font.
//
// The automation variant has no floating-point type, so the font's Size is
// reachable early-bound only.
#include <memory>

#include "platform/automation/Dispatch.h"
#include "platform/forms/StdFont.h"
#include "platform/forms/StdPicture.h"

namespace keybutton {

std::shared_ptr<platform::automation::Dispatch> fontObject(std::shared_ptr<platform::forms::StdFont> font);
// The font behind a late-bound object; null when it is not a font object.
std::shared_ptr<platform::forms::StdFont> fontOf(const std::shared_ptr<platform::automation::Dispatch>& object);

std::shared_ptr<platform::automation::Dispatch> pictureObject(std::shared_ptr<platform::forms::StdPicture> picture);
std::shared_ptr<platform::forms::StdPicture> pictureOf(const std::shared_ptr<platform::automation::Dispatch>& object);

}  // namespace keybutton
