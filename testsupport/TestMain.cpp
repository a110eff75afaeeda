// Test main for every test that touches Qt: the offscreen platform, a private
// runtime folder, one QApplication, and message boxes that fail the test when
// no test answers them (instead of hanging on a window nobody sees).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/forms/MessageBox.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  QApplication app(argc, argv);
  platform::forms::setAnswerer([](const platform::forms::MessageBoxRequest& box) {
    ADD_FAILURE() << "unexpected message box: \"" << box.prompt << "\" (style " << box.style << ")";
    return int(platform::forms::vbCancel);
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
