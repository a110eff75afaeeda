#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace platform::forms {
namespace {

Answerer& answerer() {
  static Answerer current;
  return current;
}

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int result;
};

std::vector<ButtonSpec> buttonsFor(int layout) {
  using B = QMessageBox;
  switch (layout) {
    case vbOKCancel:
      return {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
      return {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
    case vbYesNoCancel:
      return {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
    case vbYesNo:
      return {{B::Yes, vbYes}, {B::No, vbNo}};
    case vbRetryCancel:
      return {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
    default:
      return {{B::Ok, vbOK}};
  }
}

QMessageBox::Icon iconFor(int picture) {
  switch (picture) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int msgBox(std::string_view prompt, int style, std::string_view title) {
  MessageBoxRequest request{std::string(prompt), style, std::string(title)};
  if (answerer()) return answerer()(request);

  QMessageBox box;
  box.setWindowTitle(title.empty() ? QCoreApplication::applicationName()
                                   : QString::fromUtf8(title.data(), qsizetype(title.size())));
  box.setText(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
  box.setIcon(iconFor(style & 0x70));
  const auto buttons = buttonsFor(style & 0x0F);
  const int defaultIndex = (style & 0x300) >> 8;
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* b = box.addButton(buttons[i].button);
    if (int(i) == defaultIndex) box.setDefaultButton(b);
  }
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& spec : buttons)
    if (spec.button == clicked) return spec.result;
  // Closed without a button: Windows answers Cancel where there is one, else OK.
  for (const auto& spec : buttons)
    if (spec.result == vbCancel) return vbCancel;
  return buttons.front().result;
}

Answerer setAnswerer(Answerer next) { return std::exchange(answerer(), std::move(next)); }

}  // namespace platform::forms
