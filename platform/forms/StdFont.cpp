/*
 * Keeps one changeable set of font attributes, converts it to and from a Qt font and a property
 * bag, and tells subscribers of changes. Each setter stores its value before calling changed(), so
 * a listener that reads the font back sees the new state. clone(), fromQFont() and load() write
 * the fields of a fresh object directly, since nobody can have subscribed to it yet.
 */
#include "platform/forms/StdFont.h"

#include <QFont>

#include <algorithm>
#include <cmath>

#include "platform/forms/PropertyBag.h"

namespace platform::forms {
namespace {

double toFourDecimals(double points) { return std::nearbyint(points * 10000.0) / 10000.0; }

}  // namespace

StdFont::StdFont(std::string name, double size, bool bold)
    : name_(std::move(name)), size_(toFourDecimals(size)), weight_(bold ? 700 : 400) {}

void StdFont::setName(std::string name) {
  name_ = std::move(name);
  changed();
}

void StdFont::setSize(double points) {
  size_ = toFourDecimals(points);
  changed();
}

void StdFont::setBold(bool bold) {
  weight_ = bold ? 700 : 400;
  changed();
}

// Stored as given, without a range check; toQFont() clamps its own copy.
void StdFont::setWeight(std::int16_t weight) {
  weight_ = weight;
  changed();
}

void StdFont::setItalic(bool italic) {
  italic_ = italic;
  changed();
}

void StdFont::setUnderline(bool underline) {
  underline_ = underline;
  changed();
}

void StdFont::setStrikethrough(bool strikethrough) {
  strikethrough_ = strikethrough;
  changed();
}

void StdFont::setCharset(std::int16_t charset) {
  charset_ = charset;
  changed();
}

std::shared_ptr<StdFont> StdFont::clone() const {
  // The constructor sets the weight to 400 here, so the real weight is copied afterwards.
  // Listeners stay with the original.
  auto copy = std::make_shared<StdFont>(name_, size_);
  copy->weight_ = weight_;
  copy->italic_ = italic_;
  copy->underline_ = underline_;
  copy->strikethrough_ = strikethrough_;
  copy->charset_ = charset_;
  return copy;
}

bool StdFont::sameAs(const StdFont& o) const {
  return name_ == o.name_ && size_ == o.size_ && weight_ == o.weight_ && italic_ == o.italic_ &&
         underline_ == o.underline_ && strikethrough_ == o.strikethrough_ && charset_ == o.charset_;
}

QFont StdFont::toQFont() const {
  QFont font(QString::fromStdString(name_));
  // Points to pixels at 96 dpi: 8.25 * 96 / 72 is 11. At least 1, because Qt rejects a pixel size
  // of zero or less.
  font.setPixelSize(std::max(1, int(std::lround(size_ * 96.0 / 72.0))));
  font.setWeight(QFont::Weight(std::clamp<int>(weight_, 1, 1000)));
  font.setItalic(italic_);
  font.setUnderline(underline_);
  font.setStrikeOut(strikethrough_);
  return font;
}

std::shared_ptr<StdFont> StdFont::fromQFont(const QFont& font) {
  // Qt reports a pixel size of -1 for a font set in points; only then is the point size read. 11
  // pixels give 8.25 points back.
  const double points = font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : font.pointSizeF();
  auto result = std::make_shared<StdFont>(font.family().toStdString(), points);
  result->weight_ = std::int16_t(font.weight());
  result->italic_ = font.italic();
  result->underline_ = font.underline();
  result->strikethrough_ = font.strikeOut();
  return result;
}

void StdFont::save(PropertyBag& bag) const {
  bag.writeProperty("Name", name_);
  bag.writeProperty("Size", size_);
  bag.writeProperty("Charset", std::int64_t(charset_));
  bag.writeProperty("Weight", std::int64_t(weight_));
  bag.writeProperty("Underline", std::int64_t(underline_ ? -1 : 0));
  bag.writeProperty("Italic", std::int64_t(italic_ ? -1 : 0));
  bag.writeProperty("Strikethrough", std::int64_t(strikethrough_ ? -1 : 0));
}

std::shared_ptr<StdFont> StdFont::load(const PropertyBag& bag, std::string* error) {
  auto font = std::make_shared<StdFont>();
  std::string name;
  double size = 0;
  std::int64_t charset = 0, weight = 0, underline = 0, italic = 0, strikethrough = 0;
  std::string why;
  // The chain stops at the first read that fails, so the error reports that one.
  if (!bag.readText("Name", font->name_, name, why) || !bag.readNumber("Size", font->size_, size, why) ||
      !bag.readInteger("Charset", font->charset_, charset, why) ||
      !bag.readInteger("Weight", font->weight_, weight, why) || !bag.readInteger("Underline", 0, underline, why) ||
      !bag.readInteger("Italic", 0, italic, why) || !bag.readInteger("Strikethrough", 0, strikethrough, why)) {
    if (error) *error = "font: " + why;
    return nullptr;
  }
  // The size test is negated as a whole so that NaN fails it too. The integers are checked at 64
  // bits, before the casts below narrow them.
  if (!(size > 0 && size < 10000) || weight < 0 || weight > 1000 || charset < 0 || charset > 255) {
    if (error) *error = "font: size, weight or character set out of range";
    return nullptr;
  }
  font->name_ = std::move(name);
  font->size_ = toFourDecimals(size);
  font->charset_ = std::int16_t(charset);
  font->weight_ = std::int16_t(weight);
  font->underline_ = underline != 0;
  font->italic_ = italic != 0;
  font->strikethrough_ = strikethrough != 0;
  return font;
}

// Tokens count up from 1 and are not handed out again after an unsubscribe; the map's order makes
// listeners run in order of subscription.
std::size_t StdFont::subscribe(Listener listener) {
  const std::size_t token = nextToken_++;
  listeners_.emplace(token, std::move(listener));
  return token;
}

void StdFont::unsubscribe(std::size_t token) { listeners_.erase(token); }

void StdFont::changed() {
  // A listener may unsubscribe while it runs; walk a copy.
  const auto listeners = listeners_;
  // A listener added or removed during this walk counts from the next change on.
  for (const auto& [token, listener] : listeners) listener();
}

}  // namespace platform::forms
