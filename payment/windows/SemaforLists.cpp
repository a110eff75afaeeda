/*
 * Builds the list that shows traffic lights beside denominations, on top of a tree widget without
 * a tree. The prepare helper refills an image list, sets colours, columns and width, and links the
 * two; addRow then looks up each row's picture by its number. Columns and images must therefore be
 * in place before rows are added.
 */
#include "payment/windows/SemaforLists.h"

#include <QHeaderView>
#include <QPixmap>

#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/Controls.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

// Number 0 gives null, which addRow takes as a row without a picture.
Picture ImageList::ListImage(int index) const {
  return index >= 1 && index <= Count() ? images_[std::size_t(index - 1)] : nullptr;
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setColumnCount(0);
  setIconSize(QSize(16, 16));
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->setStretchLastSection(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// widths_ holds one entry per column, so both are emptied together.
void ListView::clearColumnHeaders() {
  widths_.clear();
  setColumnCount(0);
}

void ListView::addColumnHeader(const std::string& text, int widthTwips, Alignment alignment) {
  const int column = columnCount();
  setColumnCount(column + 1);
  // Kept in twips beside the pixel width, so columnWidthTwips returns the exact figure given and
  // not one rounded by conversion.
  widths_.push_back(widthTwips);
  headerItem()->setText(column, QString::fromStdString(text));
  const Qt::Alignment align = alignment == Right    ? Qt::AlignRight
                              : alignment == Center ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
  headerItem()->setTextAlignment(column, align | Qt::AlignVCenter);
  setColumnWidth(column, forms::pixelsFromTwips(widthTwips));
}

int ListView::columnWidthTwips(int column) const {
  return column >= 0 && std::size_t(column) < widths_.size() ? widths_[std::size_t(column)] : 0;
}

void ListView::setColours(forms::OleColor fore, forms::OleColor back) {
  fore_ = fore;
  back_ = back;
  QPalette p = palette();
  p.setColor(QPalette::Text, forms::toQColor(fore));
  p.setColor(QPalette::Base, forms::toQColor(back));
  p.setColor(QPalette::Window, forms::toQColor(back));
  setPalette(p);
}

void ListView::setWidthTwips(int width) {
  width_ = width;
  resize(forms::pixelsFromTwips(width), height());
}

// Texts beyond the last column are dropped, and each cell copies the alignment its header has at
// this moment.
QTreeWidgetItem* ListView::addRow(const std::vector<std::string>& texts, int smallIcon) {
  auto* item = new QTreeWidgetItem(this);
  for (std::size_t c = 0; c < texts.size() && int(c) < columnCount(); ++c) {
    item->setText(int(c), QString::fromStdString(texts[c]));
    item->setTextAlignment(int(c), Qt::Alignment(headerItem()->textAlignment(int(c))));
  }
  // The number is stored even when no picture is found for it, so smallIconOf still returns what
  // the caller gave.
  item->setData(0, Qt::UserRole, smallIcon);
  if (icons_)
    if (const Picture picture = icons_->ListImage(smallIcon))
      item->setIcon(0, QIcon(QPixmap::fromImage(picture->image())));
  return item;
}

int ListView::smallIconOf(const QTreeWidgetItem& row) { return row.data(0, Qt::UserRole).toInt(); }

namespace {

// Can be called again on the same pair: images and headers are cleared before they are filled.
// Rows already in the list are not removed here.
void prepare(IconsManager& icons, ImageList& images, ListView& list, bool full) {
  images.Clear();
  images.Add(icons.iTaronja);
  images.Add(icons.iVermell);
  images.Add(icons.iVerd);
  images.UseMaskColor = true;
  const DadesGlobals* model = icons.model();
  // Without a model the list falls back to white text on dark grey.
  list.setColours(model ? model->InvColor : 0xFFFFFF, model ? model->BGColor : 0x303030);
  list.clearColumnHeaders();
  list.addColumnHeader(TextComu("Lit19", "Denominación"), 1800, ListView::Left);
  if (full) {
    list.addColumnHeader(TextComu("Lit20", "Faltan"), 870, ListView::Right);
    list.addColumnHeader(TextComu("Lit21", "Máximo"), 1070, ListView::Right);
  }
  list.setHideColumnHeaders(false);
  // Both widths leave 270 twips beyond the columns: 1800 + 870 + 1070 is 3740 of 4010, and 1800 of
  // 2070.
  list.setWidthTwips(full ? 4010 : 2070);
  // The list keeps only this pointer, so the image list must outlive its use by addRow.
  list.setSmallIcons(&images);
  list.setBorderless(true);
}

}  // namespace

void PreparaSemaforsW(IconsManager& icons, ImageList& images, ListView& list) { prepare(icons, images, list, true); }
void PreparaSemaforsBreuW(IconsManager& icons, ImageList& images, ListView& list) {
  prepare(icons, images, list, false);
}

}  // namespace lumo
