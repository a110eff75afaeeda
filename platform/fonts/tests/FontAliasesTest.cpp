/*
 * Checks the installed aliases through Qt's font matching and the generated file's text, then that
 * a FONTCONFIG_FILE already set is left alone. It relies on the aliases being in effect before the
 * tests start.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/fonts/FontAliases.h"

// The test main installed the aliases before the QApplication started.
TEST(FontAliases, DesignFacesDrawWithLiberationSans) {
  // The lower-case "tahoma" checks that matching ignores case.
  for (const char* family : {"Arial", "MS Sans Serif", "Tahoma", "tahoma"}) {
    EXPECT_EQ(QFontInfo(QFont(family, 10)).family().toStdString(), "Liberation Sans") << family;
  }
  // Guards against a rule that would turn unrelated families into Liberation Sans too.
  EXPECT_NE(QFontInfo(QFont("DejaVu Serif", 10)).family().toStdString(), "Liberation Sans");
}

TEST(FontAliases, TheSystemConfigurationStaysAndAUserSettingWins) {
  ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
  const std::string file = std::getenv("FONTCONFIG_FILE");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("/etc/fonts/fonts.conf"), std::string::npos) << text.str();

  setenv("FONTCONFIG_FILE", "/somewhere/of/the/user.conf", 1);
  std::string error;
  EXPECT_TRUE(platform::fonts::installFontAliases(error));
  EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), "/somewhere/of/the/user.conf");
  // The environment belongs to the whole process, so the value is put back for later tests.
  setenv("FONTCONFIG_FILE", file.c_str(), 1);
}
