// The shapes of a file dialog's answer and its filters.
#include <gtest/gtest.h>

#include "ctrlmanager/core/FileChoice.h"

using namespace ctrlmanager;

namespace {

// Checks how the paths picked in a file dialog are packed into one result and unpacked again, and
// how a filter string is rewritten as name filters. Nothing picked, one path and several paths
// give three kinds of result, and chosenPaths turns each back into full paths.
TEST(FileChoice, OnePathOrAListOfFolderAndNames) {
  EXPECT_EQ(fileDialogResult({}).kind, FileDialogResult::Nothing);
  EXPECT_TRUE(chosenPaths(fileDialogResult({})).empty());

  const auto one = fileDialogResult({"/logs/LOG1.log"});
  EXPECT_EQ(one.kind, FileDialogResult::Path);
  EXPECT_EQ(one.path, "/logs/LOG1.log");
  EXPECT_EQ(chosenPaths(one), (std::vector<std::string>{"/logs/LOG1.log"}));

  const auto three = fileDialogResult({"/logs/LOG1.log", "/logs/LOG2.log", "/logs/LOG3.log"});
  EXPECT_EQ(three.kind, FileDialogResult::List);
  // The folder comes first, then the bare names, then two empty items; chosenPaths must skip those
  // two, since it gives back three paths.
  EXPECT_EQ(three.items, (std::vector<std::string>{"/logs", "LOG1.log", "LOG2.log", "LOG3.log", "", ""}));
  EXPECT_EQ(chosenPaths(three), (std::vector<std::string>{"/logs/LOG1.log", "/logs/LOG2.log", "/logs/LOG3.log"}));
}

TEST(FileChoice, FiltersBecomeNameFilters) {
  EXPECT_EQ(nameFilters("Log Files|LOG*.log"), (std::vector<std::string>{"Log Files (LOG*.log)"}));
  // Bars separate label and patterns in turn, so four parts make two filters; semicolons between
  // patterns become spaces.
  EXPECT_EQ(nameFilters("All Firmware Files|*.bv1;*.bin;*.cf1|Smart TW Board|*.bin"),
            (std::vector<std::string>{"All Firmware Files (*.bv1 *.bin *.cf1)", "Smart TW Board (*.bin)"}));
  EXPECT_TRUE(nameFilters("").empty());
}

}  // namespace
