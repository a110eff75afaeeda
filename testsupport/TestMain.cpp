// Test main for every test that touches Qt: what CTest would set, the
// offscreen platform whatever is set, a private runtime folder, the
// project's font aliases and only the project's faces (pictures look the same
// on every machine), one QApplication, and message boxes that fail the test
// when no test answers them (instead of hanging on a window nobody sees).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <iostream>

#include "platform/fonts/FontAliases.h"
#include "platform/forms/MessageBox.h"
#include "testsupport/CTestDefaults.h"

int main(int argc, char** argv) {
  testsupport::setCTestDefaults();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  std::string fontError;
  if (!platform::fonts::installFontAliases(fontError, true)) std::cerr << "font aliases: " << fontError << "\n";
  QApplication app(argc, argv);
  platform::forms::setAnswerer([](const platform::forms::MessageBoxRequest& box) {
    ADD_FAILURE() << "unexpected message box: \"" << box.prompt << "\" (style " << box.style << ")";
    return int(platform::forms::vbCancel);
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
