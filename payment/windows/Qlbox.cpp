/*
 * Shows a modal message box whose buttons, picture and focus come from one mode number, and
 * returns the code of the button pressed. MostraMissatge fills the fields of a Qlbox, Reforma
 * turns them into texts and a pending layout, and Form_Activate places that layout once and fits
 * the height. A click, a key or a matching unattended answer ends in press. Reforma must run after
 * the fields are set and before the box is shown, because activation uses up the pending layout.
 */
#include "payment/windows/Qlbox.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

#include <optional>

#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

constexpr int kWidth = 5010;
constexpr int kButtonWidth = 1215, kButtonHeight = 615;
constexpr const char* kCaptions[4] = {"Si", "No", "Cancelar", "Aceptar"};
// Indexed like kCaptions, the enum and SSBoto, so the four orders must change together;
// answerUnattended compares these codes with what msgBox returns.
constexpr std::int16_t kCodes[4] = {6, 7, 2, 1};
enum { kSi, kNo, kCancelar, kAceptar };

struct Layout {
  int code;
  std::vector<std::pair<int, int>> buttons;  // button, left edge
  int focus, cancel;
};

// Neighbouring buttons start 1320 twips apart, which leaves 105 between them at a width of 1215.
// The order within a row matters too: escapeStyleOf takes a button's position there as its
// default-button number.
const Layout kLayouts[] = {
    {0, {{kAceptar, 1860}}, kAceptar, kAceptar},
    {1, {{kAceptar, 1860}}, kAceptar, kAceptar},
    {21, {{kAceptar, 1200}, {kCancelar, 2520}}, kAceptar, kCancelar},
    {22, {{kAceptar, 1200}, {kCancelar, 2520}}, kCancelar, kCancelar},
    {31, {{kSi, 1200}, {kNo, 2520}}, kSi, kNo},
    {32, {{kSi, 1200}, {kNo, 2520}}, kNo, kNo},
    {41, {{kSi, 540}, {kNo, 1860}, {kCancelar, 3180}}, kSi, kCancelar},
    {42, {{kSi, 540}, {kNo, 1860}, {kCancelar, 3180}}, kNo, kCancelar},
    {43, {{kSi, 540}, {kNo, 1860}, {kCancelar, 3180}}, kCancelar, kCancelar},
};

const Layout* layoutOf(int code) {
  for (const auto& layout : kLayouts)
    if (layout.code == code) return &layout;
  return nullptr;
}

// The message box style of platform/forms that has the same buttons, for
// an answerer or the answers file.
int styleOf(std::int32_t mode) {
  // Mode 2032 splits into layout 32 and picture 2: vbYesNo, second button as default, question
  // icon. A layout outside the table stays at vbOKOnly.
  const int layout = mode >= 1000 ? mode % 1000 : mode;
  const int picture = mode >= 1000 ? mode / 1000 : 0;
  int style = forms::vbOKOnly;
  if (layout == 21 || layout == 22) style = forms::vbOKCancel;
  if (layout == 31 || layout == 32) style = forms::vbYesNo;
  if (layout >= 41 && layout <= 43) style = forms::vbYesNoCancel;
  if (layout == 22 || layout == 32 || layout == 42) style |= forms::vbDefaultButton2;
  if (layout == 43) style |= forms::vbDefaultButton3;
  switch (picture) {
    case 1:
      return style | forms::vbCritical;
    case 2:
      return style | forms::vbQuestion;
    case 4:
      return style | forms::vbExclamation;
    case 7:
      return style | forms::vbInformation;
    default:
      return style;
  }
}

// The same buttons with the cancel one, the one Escape presses, as the
// default: a box that nobody sees is left as a person leaves it with
// Escape. Its focus button may keep an operation open (the countdown's Si),
// and a box that nobody answers would then be asked again for ever.
int escapeStyleOf(std::int32_t mode) {
  // The old default is cleared first, or its bits would mix with the new position. In layout 41
  // the cancel button is third, so i is 2 and 2 << 8 gives 512, vbDefaultButton3.
  int style = styleOf(mode) & ~(forms::vbDefaultButton2 | forms::vbDefaultButton3);
  if (const Layout* layout = layoutOf(mode >= 1000 ? mode % 1000 : mode))
    for (std::size_t i = 0; i < layout->buttons.size(); ++i)
      if (layout->buttons[i].first == layout->cancel) style |= int(i) << 8;  // vbDefaultButton2, 3
  return style;
}

// Empty when a person is to answer, so the box simply waits. Only the DefaultButton case swaps in
// the Escape style; the others pass on the box's own.
std::optional<int> unattendedAnswer(const forms::MessageBoxRequest& box, std::int32_t mode) {
  switch (forms::boxAnswerer()) {
    case forms::BoxAnswerer::Person:
      return std::nullopt;
    case forms::BoxAnswerer::DefaultButton:
      return forms::msgBox(box.prompt, escapeStyleOf(mode), box.title);
    case forms::BoxAnswerer::Answerer:
    case forms::BoxAnswerer::AnswersFile:
      break;
  }
  return forms::msgBox(box.prompt, box.style, box.title);
}

int twipsOf(int pixels) { return int(forms::twipsFromPixels(pixels)); }

}  // namespace

Qlbox::Qlbox() : LumoWindow("Qlbox", true) {
  setTitleButtons(TitleButtons::None);
  setBackColor(*this, 0x303030);
  const QFont font = arial(9.75);
  setFont(font);
  Label1 = new LabelW(this);
  nameControl(Label1, "Label1");
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setForeColor(*Label1, 0xFFFFFF);
  forms::moveInTwips(*Label1, 960, 240, 3855, 255);
  ImgQlBox = new QLabel(this);
  nameControl(ImgQlBox, "ImgQlBox");
  forms::moveInTwips(*ImgQlBox, 120, 120, 720, 720);
  for (int i = 0; i < 4; ++i) {
    SSBoto[i] = new QPushButton(QString::fromUtf8(kCaptions[i]), this);
    nameControl(SSBoto[i], "SSBoto", i);
    SSBoto[i]->resize(forms::pixelsFromTwips(kButtonWidth), forms::pixelsFromTwips(kButtonHeight));
    SSBoto[i]->hide();
    connect(SSBoto[i], &QPushButton::clicked, this, guarded([this, i] { press(i); }));
  }
  setSizeTwips(kWidth, 3000);
  // Runs once the controls have their names and texts; Reforma comes later, so captions given by
  // the caller replace what is set here.
  TradueixForm(*this);
  SetTopmost(*this, true);
}

void Qlbox::Reforma() {
  const std::string* captions[4] = {&Caption_Boton_Si, &Caption_Boton_No, &Caption_Boton_Cancelar,
                                    &Caption_Boton_Aceptar};
  for (int i = 0; i < 4; ++i)
    if (!captions[i]->empty()) SSBoto[i]->setText(QString::fromStdString(*captions[i]));
  // Without a picture the label takes over its space: the left edge moves from 960 to 120 and the
  // width grows from 3855 to 4695, keeping the right edge at 4815.
  if (Modo < 1000) {
    pendingLayout_ = Modo;
    pendingPicture_ = 0;
    forms::moveInTwips(*Label1, 120, 240, 4695, 255);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  } else {
    pendingLayout_ = Modo % 1000;
    pendingPicture_ = Modo / 1000;
  }
  Label1->setText(QString::fromStdString(Texto));
  // Needs the label's final width and text, so it follows both. The font height keeps an empty
  // text one line high.
  Label1->setFixedHeight(std::max(Label1->heightForWidth(Label1->width()), Label1->fontMetrics().height()));
  setWindowTitle(QString::fromStdString(Titulo.empty() ? "Tillwarden ®" : Titulo));
}

void Qlbox::Form_Activate() {
  const int labelHeight = twipsOf(Label1->height());
  if (pendingLayout_ != -1) {
    if (const Layout* layout = layoutOf(pendingLayout_)) {
      for (const auto& [button, left] : layout->buttons) {
        SSBoto[button]->move(forms::pixelsFromTwips(left), forms::pixelsFromTwips(labelHeight + 720));
        SSBoto[button]->show();
      }
      cancelButton_ = SSBoto[layout->cancel];
      SSBoto[layout->focus]->setFocus();
    }
    pendingLayout_ = -1;
  }
  if (pendingPicture_ != 0) {
    const QPixmap picture(QString(":/TWLumoV2/WINDOWS/BOX%1.PNG").arg(pendingPicture_));
    if (!picture.isNull()) ImgQlBox->setPixmap(picture);
    pendingPicture_ = 0;
  }
  // A label 255 twips high puts the buttons at 975 and makes the box 2315 high.
  setSizeTwips(kWidth, labelHeight + 2060);
  CentraForm(*this);
  // Asked once per box, and from a zero timer, so that the answer presses its button after this
  // activation has returned.
  if (!asked_) {
    asked_ = true;
    QTimer::singleShot(0, this, guarded([this] { answerUnattended(); }));
  }
}

void Qlbox::answerUnattended() {
  const auto answer = unattendedAnswer({Texto, styleOf(Modo), windowTitle().toStdString()}, Modo);
  if (!answer || !isVisible()) return;
  // Buttons outside the layout stay hidden, so an answer of 6 to layout 21 finds no match and the
  // box closes with TornaNum still 0.
  for (int i = 0; i < 4; ++i)
    if (kCodes[i] == *answer && SSBoto[i]->isVisible()) return press(i);
  hide();
}

void Qlbox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && cancelButton_) return cancelButton_->click();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (QPushButton* button : SSBoto)
      if (button->hasFocus()) return button->click();
  }
  LumoWindow::keyPressEvent(event);
}

void Qlbox::press(int index) {
  // Stored before hiding, since hiding ends the modal show and MostraMissatge then reads it.
  TornaNum = kCodes[index];
  hide();
}

std::int16_t MostraMissatge(const std::string& Texto, std::int32_t Modo, const std::string& Titulo,
                            const std::string& Si, const std::string& No, const std::string& Cancelar,
                            const std::string& Aceptar) {
  Qlbox box;
  box.Caption_Boton_Si = Si;
  box.Caption_Boton_No = No;
  box.Caption_Boton_Cancelar = Cancelar;
  box.Caption_Boton_Aceptar = Aceptar;
  box.Texto = Texto;
  box.Modo = Modo;
  box.Titulo = Titulo;
  box.Reforma();
  ++MissatgesOberts;
  box.showModal();
  --MissatgesOberts;
  const std::int16_t result = box.TornaNum;
  box.unload();
  return result;
}

}  // namespace lumo
