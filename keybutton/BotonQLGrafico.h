#pragma once
// BotonQLGrafico: the flat push button of the on-screen keypads. A coloured
// face with a thick white-and-grey bevel, an optional frame, a centred
// caption and an optional picture left of, right of or above it. A press
// draws it pressed (bevel inverted and the contents sunk 30 twips, or face and
// caption recoloured); the release draws it released and raises Click. It
// never takes the keyboard focus, so a keypad types into the field that has it.
//
// The members are those of `_BotonQLGrafico`, in their order, named after
// their automation accessors. All positions are twips.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "keybutton/core/ButtonLayout.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/StdFont.h"
#include "platform/forms/StdPicture.h"
#include "platform/forms/UserControl.h"
#include "platform/forms/VbBoolean.h"

namespace keybutton {

using platform::forms::OleColor;
using platform::forms::StdFont;
using platform::forms::StdPicture;
using platform::forms::VbBoolean;

class BotonQLGrafico : public platform::forms::UserControl {
  Q_OBJECT

 public:
  // Size of a new button placed on a window.
  static constexpr double newWidth = 1665, newHeight = 540;
  static constexpr OleColor highlightColor = 0x00FFFFFF;
  static constexpr OleColor shadowColor = 0x00C0C0C0;
  static constexpr OleColor disabledCaptionColor = 0x00A0A0A0;

  // The parts exist; the container then calls initNew() or load().
  explicit BotonQLGrafico(QWidget* parent = nullptr);
  ~BotonQLGrafico() override;

  void initNew() override;
  bool load(const platform::forms::PropertyBag& bag, std::string& error) override;
  void save(platform::forms::PropertyBag& bag) const override;

  std::shared_ptr<StdFont> get_Fuente() const;
  // Fails (with errorString()) for a null font object.
  bool putref_Fuente(std::shared_ptr<StdFont> font);
  OleColor get_ForeColor() const;
  void put_ForeColor(OleColor color);
  OleColor get_BackColor() const;
  void put_BackColor(OleColor color);
  VbBoolean get_NoCap() const;
  void put_NoCap(VbBoolean hidden);
  std::string get_Caption() const;
  void put_Caption(const std::string& caption);
  VbBoolean get_Border() const;
  void put_Border(VbBoolean visible);
  OleColor get_BorderColor() const;
  void put_BorderColor(OleColor color);
  VbBoolean get_PressEffect() const;
  void put_PressEffect(VbBoolean recolour);
  OleColor get_BackColorEff() const;
  void put_BackColorEff(OleColor color);
  OleColor get_ForeColorEff() const;
  void put_ForeColorEff(OleColor color);
  void SimulaClick();
  std::shared_ptr<StdPicture> get_Picture() const;
  void putref_Picture(std::shared_ptr<StdPicture> picture);
  std::int32_t get_PicAlign() const;
  void put_PicAlign(std::int32_t alignment);
  VbBoolean get_PicBorder() const;
  void put_PicBorder(VbBoolean border);
  VbBoolean get_Enabled() const;
  void put_Enabled(VbBoolean enabled);

  const std::string& errorString() const { return error_; }

  // What the parts look like now, for the window that checks its layout.
  struct Parts {
    Bevel bevel;
    std::array<OleColor, 5> highlightColors;
    std::array<OleColor, 3> shadowColors;
    OleColor faceColor;
    OleColor captionColor;
    bool captionVisible;
    double captionLeft, captionTop, captionWidth, captionHeight;
    bool pictureVisible;
    double pictureLeft, pictureTop, pictureWidth, pictureHeight;
    bool frameVisible;
    OleColor frameColor;
    RestPositions rest;
  };
  Parts parts() const;

 signals:
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void applyResize();
  void arrangeContents();
  void recordRestPositions();
  // Caption and picture at their rest positions moved right and down by `shift` twips.
  void placeFromRest(double shift);
  void drawPressed();
  void drawReleased();
  void setCaptionText(const std::string& text);
  void setCaptionFont(std::shared_ptr<StdFont> font);
  bool hasPicture() const;
  double captionHeight() const;
  double pictureWidth() const;
  double pictureHeight() const;

  // Parts.
  Bevel bevel_;
  std::array<OleColor, 5> highlightColors_;
  std::array<OleColor, 3> shadowColors_;
  OleColor faceColor_ = 0;
  std::string captionText_ = "Label1";
  std::shared_ptr<StdFont> captionFont_;
  std::size_t fontSubscription_ = 0;
  OleColor captionColor_ = 0;
  bool captionVisible_ = true;
  Contents contents_{0, 0, newWidth, 0, 0, false};
  std::shared_ptr<StdPicture> picture_;
  std::int16_t pictureBorderStyle_ = 0;
  bool frameVisible_ = true;
  OleColor frameColor_ = 0;

  // State of the instance.
  VbBoolean pressEffect_ = platform::forms::vbFalse;
  OleColor backColorEff_ = 0;
  OleColor foreColorEff_ = 0x00FFFFFF;
  std::int32_t picAlign_ = PictureLeft;
  VbBoolean enabled_ = platform::forms::vbTrue;
  OleColor foreColor_ = 0;
  OleColor savedBackColor_ = 0;
  OleColor savedForeColor_ = 0;
  RestPositions rest_;

  QSize laidOutSize_;
  std::string error_;
};

}  // namespace keybutton
