/*
 * Wraps the shared StdFont and StdPicture objects so that late-bound callers can use them, and
 * unwraps them again. fontObject and pictureObject put the object in a small face struct bound to
 * a static member table; fontOf and pictureOf recognise that face by its type and return the same
 * shared object, not a copy. Fonts can be read and changed, pictures only read.
 */
#include "keybutton/StandardObjects.h"

#include "platform/automation/ClassBinding.h"

namespace keybutton {

namespace pa = platform::automation;
using platform::forms::StdFont;
using platform::forms::StdPicture;

namespace {

// The members of IFontDisp, by their standard dispatch ids.
struct FontFace {
  // Not null in faces made by fontObject, which turns a null font away first; the members below
  // rely on that and do not check.
  std::shared_ptr<StdFont> font;

  std::string Name() const { return font->name(); }
  void setName(std::string name) { font->setName(std::move(name)); }
  bool Bold() const { return font->bold(); }
  void setBold(bool v) { font->setBold(v); }
  bool Italic() const { return font->italic(); }
  void setItalic(bool v) { font->setItalic(v); }
  bool Underline() const { return font->underline(); }
  void setUnderline(bool v) { font->setUnderline(v); }
  bool Strikethrough() const { return font->strikethrough(); }
  void setStrikethrough(bool v) { font->setStrikethrough(v); }
  int16_t Weight() const { return font->weight(); }
  void setWeight(int16_t v) { font->setWeight(v); }
  int16_t Charset() const { return font->charset(); }
  void setCharset(int16_t v) { font->setCharset(v); }
};

const pa::ClassBinding<FontFace>& fontBinding() {
  static const auto binding = [] {
    pa::ClassBinding<FontFace> b("IFontDisp");
    // Dispatch id 0 marks the default member, so a font object used as a plain value gives its
    // Name.
    b.get("Name", 0, &FontFace::Name)
        .put("Name", 0, &FontFace::setName)
        .get("Bold", 3, &FontFace::Bold)
        .put("Bold", 3, &FontFace::setBold)
        .get("Italic", 4, &FontFace::Italic)
        .put("Italic", 4, &FontFace::setItalic)
        .get("Underline", 5, &FontFace::Underline)
        .put("Underline", 5, &FontFace::setUnderline)
        .get("Strikethrough", 6, &FontFace::Strikethrough)
        .put("Strikethrough", 6, &FontFace::setStrikethrough)
        .get("Weight", 7, &FontFace::Weight)
        .put("Weight", 7, &FontFace::setWeight)
        .get("Charset", 8, &FontFace::Charset)
        .put("Charset", 8, &FontFace::setCharset);
    return b;
  }();
  return binding;
}

// The members of IPictureDisp that can be read; sizes are HIMETRIC
// (hundredths of a millimetre), as the object gives them.
struct PictureFace {
  std::shared_ptr<StdPicture> picture;

  // An inch is 2540 HIMETRIC units and is taken as 96 pixels; adding 48, half the divisor, rounds
  // to the nearest unit. 96 pixels give 2540, and 2 pixels give 5128 / 96 = 53.
  static int32_t himetric(int pixels) { return int32_t((pixels * 2540 + 48) / 96); }
  // Keeps the low 31 bits, so the Long is never negative. Type tests the full handle instead,
  // because a masked one could come out as zero.
  int32_t Handle() const { return int32_t(picture->handle() & 0x7FFFFFFF); }
  int16_t Type() const { return picture->handle() ? 1 : 0; }  // 1 bitmap, 0 none
  int32_t Width() const { return himetric(picture->widthPixels()); }
  int32_t Height() const { return himetric(picture->heightPixels()); }
};

const pa::ClassBinding<PictureFace>& pictureBinding() {
  static const auto binding = [] {
    pa::ClassBinding<PictureFace> b("IPictureDisp");
    b.get("Handle", 0, &PictureFace::Handle)
        .get("Type", 3, &PictureFace::Type)
        .get("Width", 4, &PictureFace::Width)
        .get("Height", 5, &PictureFace::Height);
    return b;
  }();
  return binding;
}

}  // namespace

std::shared_ptr<pa::Dispatch> fontObject(std::shared_ptr<StdFont> font) {
  if (!font) return nullptr;
  // Each call makes a new face, so two objects for one font differ in identity yet change the same
  // font.
  return std::make_shared<pa::BoundObject<FontFace>>(std::make_shared<FontFace>(FontFace{std::move(font)}),
                                                     fontBinding());
}

std::shared_ptr<StdFont> fontOf(const std::shared_ptr<pa::Dispatch>& object) {
  // The cast gives null for a null pointer as well as for a foreign object, so only faces made by
  // fontObject are recognised, not other implementations of IFontDisp.
  const auto* face = dynamic_cast<const pa::BoundObject<FontFace>*>(object.get());
  return face ? face->object().font : nullptr;
}

std::shared_ptr<pa::Dispatch> pictureObject(std::shared_ptr<StdPicture> picture) {
  if (!picture) return nullptr;
  return std::make_shared<pa::BoundObject<PictureFace>>(std::make_shared<PictureFace>(PictureFace{std::move(picture)}),
                                                        pictureBinding());
}

// Null for no object and for one that is not a picture face; a caller that treats these
// differently must test the object first.
std::shared_ptr<StdPicture> pictureOf(const std::shared_ptr<pa::Dispatch>& object) {
  const auto* face = dynamic_cast<const pa::BoundObject<PictureFace>*>(object.get());
  return face ? face->object().picture : nullptr;
}

}  // namespace keybutton
