#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/forms/MessageBox.h"

using namespace platform::forms;

TEST(MessageBox, AnswererSeesPromptStyleAndTitle) {
  MessageBoxRequest seen;
  auto previous = setAnswerer([&](const MessageBoxRequest& r) {
    seen = r;
    return int(vbRetry);
  });
  EXPECT_EQ(msgBox("Impresora desconectada ó sin papel", vbRetryCancel + vbCritical, "KOTPRINT"), vbRetry);
  EXPECT_EQ(seen.prompt, "Impresora desconectada ó sin papel");
  EXPECT_EQ(seen.style, vbRetryCancel + vbCritical);
  EXPECT_EQ(seen.title, "KOTPRINT");
  setAnswerer(previous);
}

// Without an answerer a real window opens; pressing its button gives the Windows result.
TEST(MessageBox, RealWindowButtonsGiveWindowsResults) {
  struct Case {
    int style;
    QMessageBox::StandardButton press;
    int expected;
  };
  const Case cases[] = {
      {vbOKOnly, QMessageBox::Ok, vbOK},
      {vbYesNo + vbQuestion, QMessageBox::No, vbNo},
      {vbYesNoCancel, QMessageBox::Cancel, vbCancel},
      {vbAbortRetryIgnore, QMessageBox::Ignore, vbIgnore},
      {vbRetryCancel, QMessageBox::Retry, vbRetry},
  };
  auto previous = setAnswerer({});
  for (const auto& c : cases) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->button(c.press)->click();
    });
    EXPECT_EQ(msgBox("¿Seguro?", c.style), c.expected) << "style " << c.style;
  }
  setAnswerer(previous);
}
