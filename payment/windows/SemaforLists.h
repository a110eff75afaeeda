#pragma once
// The traffic-light lists of the payment screens: a list view in report
// form (the controls pack's ListView) whose rows carry a small picture from
// an image list. PreparaSemaforsW sets one up with three columns
// (Denominación 1800, Faltan 870, Máximo 1070 twips; texts COMMON Lit19 to
// Lit21), PreparaSemaforsBreuW with the first only; both fill the image list
// with the lights in the order of the lights' values: image 1 orange (light
// 1), 2 red (light 2), 3 green (light 0).
#include <QTreeWidget>

#include <string>
#include <vector>

#include "payment/core/PNGSupport.h"

namespace lumo {

class IconsManager;

class ImageList {
 public:
  void Clear() { images_.clear(); }
  void Add(Picture picture) { images_.push_back(std::move(picture)); }
  int Count() const { return int(images_.size()); }
  // 1-based, as the list's images are numbered; nothing outside.
  Picture ListImage(int index) const;
  bool UseMaskColor = false;

 private:
  std::vector<Picture> images_;
};

class ListView : public QTreeWidget {
 public:
  enum Alignment { Left, Right, Center };

  explicit ListView(QWidget* parent = nullptr);

  void clearColumnHeaders();
  void addColumnHeader(const std::string& text, int widthTwips, Alignment alignment);
  int columnWidthTwips(int column) const;
  void setColours(platform::forms::OleColor fore, platform::forms::OleColor back);
  platform::forms::OleColor ForeColor() const { return fore_; }
  platform::forms::OleColor BackColor() const { return back_; }
  void setWidthTwips(int width);
  int widthTwips() const { return width_; }
  void setSmallIcons(const ImageList* images) { icons_ = images; }
  const ImageList* SmallIcons() const { return icons_; }
  void setHideColumnHeaders(bool hide) { setHeaderHidden(hide); }
  void setBorderless(bool borderless) { setFrameShape(borderless ? QFrame::NoFrame : QFrame::StyledPanel); }

  // A row: its texts by column and the number of its small picture (0 none).
  QTreeWidgetItem* addRow(const std::vector<std::string>& texts, int smallIcon);
  // The number of the small picture a row was given.
  static int smallIconOf(const QTreeWidgetItem& row);

 private:
  std::vector<int> widths_;
  platform::forms::OleColor fore_ = 0, back_ = 0xFFFFFF;
  int width_ = 0;
  const ImageList* icons_ = nullptr;
};

void PreparaSemaforsW(IconsManager& icons, ImageList& images, ListView& list);
void PreparaSemaforsBreuW(IconsManager& icons, ImageList& images, ListView& list);

}  // namespace lumo
