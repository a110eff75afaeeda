/*
 * Draws and runs a push button with a caption, an optional picture, a bevel and a frame. Positions
 * are kept in twips and turned into pixels for painting. Changes of text, picture, alignment or
 * size go through arrangeContents, which lays out contents_ and records it in rest_; a press
 * shifts the contents from rest_ or swaps in the effect colours, and the release undoes this and
 * emits Click. load and save carry the properties through a PropertyBag. Every path needs a
 * caption font, so the constructor sets one before its first layout.
 */
#include "keybutton/BotonQLGrafico.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "platform/forms/BlockingSleep.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Twips.h"

namespace keybutton {

using platform::forms::pixelsFromTwips;
using platform::forms::PropertyBag;
using platform::forms::PropertyValue;
using platform::forms::twipsFromPixels;
using platform::forms::vbFalse;
using platform::forms::vbTrue;

namespace {

// Shared by captionHeight and paintEvent: text measured with other flags than it is drawn with
// could wrap differently and no longer fit its box.
constexpr int captionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr double pictureBorderTwips = platform::forms::twipsPerPixel;  // one pixel each side

// The bevel's lines are all horizontal or vertical: each is a band of pixels.
QRect lineRect(const TwipLine& line) {
  const int half = line.widthPixels / 2;
  const int x1 = pixelsFromTwips(line.x1), x2 = pixelsFromTwips(line.x2);
  const int y1 = pixelsFromTwips(line.y1), y2 = pixelsFromTwips(line.y2);
  if (x1 == x2) return QRect(x1 - half, std::min(y1, y2), line.widthPixels, std::abs(y2 - y1));
  return QRect(std::min(x1, x2), y1 - half, std::abs(x2 - x1), line.widthPixels);
}

// Widens the number without normalising it, so a nonzero value other than vbTrue reaches the bag
// unchanged.
std::int64_t bagBoolean(VbBoolean value) { return value; }

// A font is stored as a bag of its own inside the control's bag; load takes it out with readBag
// and StdFont::load.
PropertyValue fontValue(const StdFont& font) {
  auto bag = std::make_shared<PropertyBag>();
  font.save(*bag);
  return std::shared_ptr<const PropertyBag>(std::move(bag));
}

}  // namespace

BotonQLGrafico::BotonQLGrafico(QWidget* parent) : UserControl(parent) {
  // Never UI-activated: a press leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  highlightColors_.fill(highlightColor);
  shadowColors_.fill(shadowColor);
  // Must come before applyResize, which measures the caption through captionFont_.
  setCaptionFont(std::make_shared<StdFont>("Arial", 9.75, true));
  resize(pixelsFromTwips(newWidth), pixelsFromTwips(newHeight));
  // Called directly because Qt holds back the resize event of a widget that is not yet shown, and
  // the layout is needed at once. When the event comes with the same size, resizeEvent skips it.
  applyResize();
}

BotonQLGrafico::~BotonQLGrafico() {
  // The subscribed callback holds this, and a shared font can outlive the control.
  if (captionFont_) captionFont_->unsubscribe(fontSubscription_);
}

// Sets a new control to the values load falls back on for missing properties; text colour, face
// colour and font come from the container's ambient.
void BotonQLGrafico::initNew() {
  const auto ambient = this->ambient();
  setCaptionText("Boton1");
  captionColor_ = ambient.foreColor;
  captionVisible_ = true;
  setCaptionFont(ambient.font);
  faceColor_ = ambient.backColor;
  frameVisible_ = true;
  frameColor_ = 0;
  pressEffect_ = vbFalse;
  backColorEff_ = 0;
  foreColorEff_ = 0x00FFFFFF;
  picAlign_ = PictureLeft;
  pictureBorderStyle_ = 0;
  recordRestPositions();
  enabled_ = vbTrue;
  // foreColor_ is the text colour of the enabled button and captionColor_ the one being drawn;
  // put_Enabled switches the second and returns to the first.
  foreColor_ = captionColor_;
  update();
}

// Stops with false at the first property that cannot be read; those read before it are already
// applied by then.
bool BotonQLGrafico::load(const PropertyBag& bag, std::string& error) {
  const auto ambient = this->ambient();
  std::string text;
  std::int64_t n = 0;
  if (!bag.readText("Caption", "Boton1", text, error)) return false;
  setCaptionText(text);
  if (!bag.readInteger("Forecolor", ambient.foreColor, n, error)) return false;
  captionColor_ = OleColor(n);
  if (!bag.readInteger("NoCap", vbFalse, n, error)) return false;
  // Only exactly vbTrue hides the caption, whereas for Border below any nonzero value counts as
  // set.
  captionVisible_ = n != vbTrue;

  std::shared_ptr<const PropertyBag> fontBag;
  if (!bag.readBag("Fuente", fontBag, error)) return false;
  std::shared_ptr<StdFont> font = ambient.font;
  // A missing font bag leaves the ambient font in place; one that is present but does not load
  // fails the whole call.
  if (fontBag && !(font = StdFont::load(*fontBag, &error))) return false;
  setCaptionFont(std::move(font));

  if (!bag.readInteger("Backcolor", ambient.backColor, n, error)) return false;
  faceColor_ = OleColor(n);
  if (!bag.readInteger("Border", vbTrue, n, error)) return false;
  frameVisible_ = n != 0;
  if (!bag.readInteger("BorderColor", 0, n, error)) return false;
  frameColor_ = OleColor(n);
  if (!bag.readInteger("PressEffect", vbFalse, n, error)) return false;
  // Normalised because drawPressed and drawReleased compare with vbTrue: a stored 1 would
  // otherwise not count as set.
  pressEffect_ = platform::forms::toVbBoolean(n != 0);
  if (!bag.readInteger("BackColorEff", 0, n, error)) return false;
  backColorEff_ = OleColor(n);
  if (!bag.readInteger("ForeColorEff", 0x00FFFFFF, n, error)) return false;
  foreColorEff_ = OleColor(n);

  platform::forms::Bytes pictureBytes;
  if (!bag.readBytes("Picture", pictureBytes, error)) return false;
  auto picture = StdPicture::load(pictureBytes, error);
  if (!picture) return false;
  // A picture without a handle is treated as none, so picture_ stays null and save writes empty
  // bytes for it.
  picture_ = picture->handle() ? std::move(picture) : nullptr;
  if (picture_) contents_.pictureVisible = true;

  if (!bag.readInteger("PicAlign", PictureLeft, n, error)) return false;
  picAlign_ = std::int32_t(n);
  if (!bag.readInteger("PicBorder", 0, n, error)) return false;
  pictureBorderStyle_ = std::int16_t(n);
  if (!bag.readInteger("Enabled", vbTrue, n, error)) return false;
  enabled_ = platform::forms::toVbBoolean(n != 0);
  foreColor_ = captionColor_;
  update();
  return true;
}

// Passes each value together with its default, the same default that load falls back on.
void BotonQLGrafico::save(PropertyBag& bag) const {
  const auto ambient = this->ambient();
  bag.writeProperty("Caption", captionText_, std::string("Boton1"));
  // Saves foreColor_ rather than captionColor_, so a disabled button does not store the disabled
  // colour as its own.
  bag.writeProperty("Forecolor", std::int64_t(foreColor_), std::int64_t(ambient.foreColor));
  bag.writeProperty("NoCap", bagBoolean(get_NoCap()), std::int64_t(vbFalse));
  bag.writeProperty("Fuente", fontValue(*captionFont_), fontValue(*ambient.font));
  bag.writeProperty("Backcolor", std::int64_t(faceColor_), std::int64_t(ambient.backColor));
  bag.writeProperty("Border", bagBoolean(get_Border()), std::int64_t(vbTrue));
  bag.writeProperty("Bordercolor", std::int64_t(frameColor_), std::int64_t(0));
  bag.writeProperty("PressEffect", bagBoolean(pressEffect_), std::int64_t(vbFalse));
  bag.writeProperty("BackColorEff", std::int64_t(backColorEff_), std::int64_t(0));
  bag.writeProperty("ForeColorEff", std::int64_t(foreColorEff_), std::int64_t(0x00FFFFFF));
  bag.writeProperty("Picture", picture_ ? picture_->save() : platform::forms::Bytes{}, platform::forms::Bytes{});
  bag.writeProperty("PicAlign", std::int64_t(picAlign_), std::int64_t(PictureLeft));
  bag.writeProperty("PicBorder", std::int64_t(pictureBorderStyle_), std::int64_t(0));
  bag.writeProperty("Enabled", bagBoolean(enabled_), std::int64_t(vbTrue));
}

// --- members of _BotonQLGrafico ---

std::shared_ptr<StdFont> BotonQLGrafico::get_Fuente() const { return captionFont_; }

// Refuses null, because painting, measuring and saving use captionFont_ without a check. A new
// font changes the height of the caption, so the caption is centred again while the picture stays
// where it is.
bool BotonQLGrafico::putref_Fuente(std::shared_ptr<StdFont> font) {
  if (!font) {
    error_ = "Fuente needs a font object";
    return false;
  }
  setCaptionFont(std::move(font));
  propertyChanged("Fuente");
  centreCaption(contents_, scaleWidth(), scaleHeight(), captionHeight());
  update();
  return true;
}

OleColor BotonQLGrafico::get_ForeColor() const { return foreColor_; }

// Sets both the colour being drawn and the one put_Enabled returns to.
void BotonQLGrafico::put_ForeColor(OleColor color) {
  captionColor_ = color;
  foreColor_ = color;
  update();
}

OleColor BotonQLGrafico::get_BackColor() const { return faceColor_; }

void BotonQLGrafico::put_BackColor(OleColor color) {
  faceColor_ = color;
  update();
}

VbBoolean BotonQLGrafico::get_NoCap() const { return platform::forms::toVbBoolean(!captionVisible_); }

// Any value but vbTrue shows the caption, 1 included.
void BotonQLGrafico::put_NoCap(VbBoolean hidden) {
  captionVisible_ = hidden != vbTrue;
  update();
}

std::string BotonQLGrafico::get_Caption() const { return captionText_; }

void BotonQLGrafico::put_Caption(const std::string& caption) { setCaptionText(caption); }

VbBoolean BotonQLGrafico::get_Border() const { return platform::forms::toVbBoolean(frameVisible_); }

void BotonQLGrafico::put_Border(VbBoolean visible) {
  frameVisible_ = visible != 0;
  update();
}

OleColor BotonQLGrafico::get_BorderColor() const { return frameColor_; }

void BotonQLGrafico::put_BorderColor(OleColor color) {
  frameColor_ = color;
  update();
}

VbBoolean BotonQLGrafico::get_PressEffect() const { return pressEffect_; }

// The effect and its two colours show only during a press, so these setters need no repaint.
void BotonQLGrafico::put_PressEffect(VbBoolean recolour) { pressEffect_ = recolour; }

OleColor BotonQLGrafico::get_BackColorEff() const { return backColorEff_; }

void BotonQLGrafico::put_BackColorEff(OleColor color) { backColorEff_ = color; }

OleColor BotonQLGrafico::get_ForeColorEff() const { return foreColorEff_; }

void BotonQLGrafico::put_ForeColorEff(OleColor color) { foreColorEff_ = color; }

// Runs the same steps as a mouse press and release, with a blocking pause between them. Click is
// emitted inside drawReleased, so directly connected handlers have run by the time this returns. A
// disabled button does nothing.
void BotonQLGrafico::SimulaClick() {
  if (enabled_ == 0) return;
  drawPressed();
  platform::forms::blockingSleep(50);
  drawReleased();
}

std::shared_ptr<StdPicture> BotonQLGrafico::get_Picture() const { return picture_; }

// Null takes the picture away. Either way the caption and picture are laid out again, since they
// share the space.
void BotonQLGrafico::putref_Picture(std::shared_ptr<StdPicture> picture) {
  picture_ = std::move(picture);
  arrangeContents();
}

std::int32_t BotonQLGrafico::get_PicAlign() const { return picAlign_; }

void BotonQLGrafico::put_PicAlign(std::int32_t alignment) {
  picAlign_ = alignment;
  arrangeContents();
}

VbBoolean BotonQLGrafico::get_PicBorder() const { return platform::forms::toVbBoolean(pictureBorderStyle_ != 0); }

// Without a picture the call is ignored. Otherwise the flag is stored as 1 or 0, which also enters
// pictureWidth and pictureHeight.
void BotonQLGrafico::put_PicBorder(VbBoolean border) {
  if (!hasPicture()) return;
  pictureBorderStyle_ = border != 0 ? 1 : 0;
  update();
}

VbBoolean BotonQLGrafico::get_Enabled() const { return enabled_; }

// Swaps only the drawn colour; foreColor_ stays as it is, so enabling again brings back the old
// text colour.
void BotonQLGrafico::put_Enabled(VbBoolean enabled) {
  enabled_ = enabled;
  captionColor_ = enabled != 0 ? foreColor_ : disabledCaptionColor;
  update();
}

// A copy of the current state with positions in twips. The values are matched by position, so
// their order must follow the declaration of Parts.
BotonQLGrafico::Parts BotonQLGrafico::parts() const {
  return {bevel_,
          highlightColors_,
          shadowColors_,
          faceColor_,
          captionColor_,
          captionVisible_,
          contents_.captionLeft,
          contents_.captionTop,
          contents_.captionWidth,
          captionHeight(),
          contents_.pictureVisible,
          contents_.pictureLeft,
          contents_.pictureTop,
          pictureWidth(),
          pictureHeight(),
          frameVisible_,
          frameColor_,
          rest_};
}

// --- drawing ---

void BotonQLGrafico::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  // Colours are resolved on each paint against the current palette.
  auto colour = [&](OleColor c) { return platform::forms::toQColor(c, pal); };

  painter.fillRect(rect(), colour(faceColor_));
  if (captionVisible_) {
    painter.setFont(captionFont_->toQFont());
    painter.setPen(colour(captionColor_));
    // The box uses the height captionHeight measured for this width, so wrapped lines are not cut
    // off.
    const QRect box = platform::forms::pixelRectFromTwips(contents_.captionLeft, contents_.captionTop,
                                                          contents_.captionWidth, captionHeight());
    painter.drawText(box, captionFlags, QString::fromStdString(captionText_));
  }
  // Each line over the ones before it: the highlight's left edge, the shadow,
  // then the highlight's top band.
  const auto highlight = [&](int i) { painter.fillRect(lineRect(bevel_.highlight[i]), colour(highlightColors_[i])); };
  const auto shadow = [&](int i) { painter.fillRect(lineRect(bevel_.shadow[i]), colour(shadowColors_[i])); };
  highlight(0);
  shadow(0);
  shadow(2);
  shadow(1);
  highlight(2);
  highlight(1);
  highlight(4);
  highlight(3);
  if (frameVisible_) {
    painter.setPen(QPen(colour(frameColor_), 0));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one column and row more than the size it is given: for a width of
    // 100, a rectangle of 99 draws columns 0 to 99.
    painter.drawRect(0, 0, width() - 1, height() - 1);
  }
  if (contents_.pictureVisible && hasPicture()) {
    const QPoint at(pixelsFromTwips(contents_.pictureLeft), pixelsFromTwips(contents_.pictureTop));
    const int border = pictureBorderStyle_ != 0 ? 1 : 0;
    if (border) {
      painter.setPen(QPen(Qt::black, 0));
      // The outline surrounds the image: for one 16 pixels wide it draws columns 0 and 17, and the
      // image fills 1 to 16. These 18 pixels are what pictureWidth reports with a border.
      painter.drawRect(QRect(at, QSize(picture_->widthPixels() + 1, picture_->heightPixels() + 1)));
    }
    painter.drawImage(at + QPoint(border, border), picture_->image());
  }
}

void BotonQLGrafico::resizeEvent(QResizeEvent*) {
  // An event for a size already laid out, such as the first one after construction, changes
  // nothing.
  if (size() != laidOutSize_) applyResize();
}

void BotonQLGrafico::mousePressEvent(QMouseEvent* event) {
  // Accepting keeps the event from going on to the parent widget, for a disabled button too.
  event->accept();
  if (enabled_ != 0) drawPressed();
}

void BotonQLGrafico::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (enabled_ != 0) drawReleased();
}

// The second press of a double-click is not drawn; its release still clicks.
void BotonQLGrafico::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// --- the steps behind the members ---

void BotonQLGrafico::applyResize() {
  // Noted here so that resizeEvent can tell a real change of size.
  laidOutSize_ = size();
  bevel_ = bevelFor(scaleWidth(), scaleHeight());
  arrangeContents();
}

void BotonQLGrafico::arrangeContents() {
  ContentsInput input;
  input.width = scaleWidth();
  input.height = scaleHeight();
  // Measured at the caption width that contents_ still holds from the layout before.
  input.captionHeight = captionHeight();
  input.captionEmpty = captionText_.empty();
  input.hasPicture = hasPicture();
  input.pictureWidth = pictureWidth();
  input.pictureHeight = pictureHeight();
  input.alignment = picAlign_;
  // The qualifier is needed: the member function of the same name hides the free one. The old
  // contents go in along with the input, and the result replaces them.
  contents_ = keybutton::arrangeContents(input, contents_);
  recordRestPositions();
  update();
}

// rest_ must hold unshifted positions, because placeFromRest counts from them.
void BotonQLGrafico::recordRestPositions() { rest_ = restPositionsOf(contents_); }

// Counts from rest_, not from the current place, so repeated presses do not add up: a caption
// resting at 100 goes to 100 + shift, and a shift of 0 puts it back at exactly 100.
void BotonQLGrafico::placeFromRest(double shift) {
  contents_.captionLeft = rest_.captionLeft + shift;
  contents_.captionTop = rest_.captionTop + shift;
  contents_.pictureLeft = rest_.pictureLeft + shift;
  contents_.pictureTop = rest_.pictureTop + shift;
}

void BotonQLGrafico::drawPressed() {
  // Exchanging the light and dark edges makes the raised bevel look sunken.
  highlightColors_.fill(shadowColor);
  shadowColors_.fill(highlightColor);
  if (pressEffect_ == vbTrue) {
    // Kept for drawReleased, which has no other record of the colours from before the press.
    savedBackColor_ = faceColor_;
    savedForeColor_ = captionColor_;
    faceColor_ = backColorEff_;
    captionColor_ = foreColorEff_;
  } else {
    placeFromRest(pressShift);
  }
  update();
}

void BotonQLGrafico::drawReleased() {
  shadowColors_.fill(shadowColor);
  highlightColors_.fill(highlightColor);
  if (pressEffect_ == vbTrue) {
    // The release after a double-click has no drawPressed just before it; the saved colours are
    // then still those of the first press.
    faceColor_ = savedBackColor_;
    captionColor_ = savedForeColor_;
  } else {
    placeFromRest(0);
  }
  update();
  // Emitted last, so handlers find the button back in its rest state. Nothing is emitted while the
  // caption is hidden or the control is disabled.
  if (captionVisible_ && enabled_ != 0) emit Click();
}

void BotonQLGrafico::setCaptionText(const std::string& text) {
  // The same text again costs no layout and no repaint.
  if (text == captionText_) return;
  captionText_ = text;
  arrangeContents();
}

void BotonQLGrafico::setCaptionFont(std::shared_ptr<StdFont> font) {
  // The old subscription goes first; otherwise the former font would keep calling this control.
  // The new font must not be null, as it is used at once.
  if (captionFont_) captionFont_->unsubscribe(fontSubscription_);
  captionFont_ = std::move(font);
  fontSubscription_ = captionFont_->subscribe([this] { update(); });
  update();
}

// The picture may be set and still have no handle, so both are checked.
bool BotonQLGrafico::hasPicture() const { return picture_ && picture_->handle() != 0; }

// The caption label sizes itself: it keeps its width and its height follows
// the wrapped text (one line when it is empty).
double BotonQLGrafico::captionHeight() const {
  const QFontMetrics metrics(captionFont_->toQFont());
  const QString text = QString::fromStdString(captionText_);
  if (text.isEmpty()) return twipsFromPixels(metrics.height());
  // At least one pixel, so a caption width of zero still gives a usable rectangle. The height of 1
  // << 20 leaves the wrapped text room to grow downwards.
  const int widthPixels = std::max(1, pixelsFromTwips(contents_.captionWidth));
  return twipsFromPixels(metrics.boundingRect(QRect(0, 0, widthPixels, 1 << 20), captionFlags, text).height());
}

// Full width in twips, with one pixel on each side when the border is on: a picture of 16 pixels
// counts as 18. No picture gives 0.
double BotonQLGrafico::pictureWidth() const {
  if (!picture_) return 0;
  return twipsFromPixels(picture_->widthPixels()) + (pictureBorderStyle_ != 0 ? 2 * pictureBorderTwips : 0);
}

double BotonQLGrafico::pictureHeight() const {
  if (!picture_) return 0;
  return twipsFromPixels(picture_->heightPixels()) + (pictureBorderStyle_ != 0 ? 2 * pictureBorderTwips : 0);
}

}  // namespace keybutton
