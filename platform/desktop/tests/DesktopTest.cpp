// The text editor is found without a shell and gets the path as one
// argument; dropped files come out in drop order.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/desktop/DroppedFiles.h"
#include "platform/desktop/TextEditor.h"
#include "testsupport/Eventually.h"
#include "testsupport/TestEnvironment.h"

namespace platform::desktop {
namespace {

// Sets an environment variable for the length of a scope and puts the earlier state back at the
// end. An empty value removes the variable instead of setting it to nothing. The name is kept as a
// pointer, so it must outlive the object, as the string literals used here do.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value.empty())
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Holds nothing if the variable was unset before, which the destructor tells apart from one set
  // to an empty text.
  std::optional<std::string> old_;
};

TEST(TextEditor, VisualThenEditorThenTheDesktopDefault) {
  testsupport::TestEnvironment env;
  // Blanks, a quote and shell signs, which must come through unchanged in one argument.
  const std::string path = "/logs/a b;$(rm -rf x)'.log";
  {
    ScopedVariable visual("VISUAL", "gedit --new-window");
    ScopedVariable editor("EDITOR", "vi");
    std::string error;
    const auto c = textEditorCommand(path, error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->program, "gedit");
    EXPECT_EQ(c->arguments, (std::vector<std::string>{"--new-window", path}));
  }
  ScopedVariable visual("VISUAL", "");
  ScopedVariable editor("EDITOR", "");
  // With the four XDG variables pointing into the test's own folder, the machine's own defaults
  // play no part.
  ScopedVariable config("XDG_CONFIG_HOME", (env.root() / "config").string());
  ScopedVariable configDirs("XDG_CONFIG_DIRS", (env.root() / "none").string());
  ScopedVariable data("XDG_DATA_HOME", (env.root() / "data").string());
  ScopedVariable dataDirs("XDG_DATA_DIRS", (env.root() / "none").string());
  std::string error;
  // No list has been written yet, so the search finds nothing and the reason must be in `error`.
  EXPECT_FALSE(textEditorCommand(path, error));
  EXPECT_FALSE(error.empty());

  // other.desktop is under the wrong header and missing.desktop has no entry file, so the search
  // has to settle on pad.desktop.
  env.writeFile("config/mimeapps.list",
                "[Added Associations]\ntext/plain=other.desktop\n[Default "
                "Applications]\ntext/plain=missing.desktop;pad.desktop;\n");
  // The quotes keep the blank inside the program's path, %F becomes the file and %i is dropped,
  // which leaves two arguments.
  env.writeFile("data/applications/pad.desktop",
                "[Desktop Entry]\nName=Pad\nExec=\"/opt/my pad/bin/pad\" --minimized %F %i\n");
  const auto c = textEditorCommand(path, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->program, "/opt/my pad/bin/pad");
  EXPECT_EQ(c->arguments, (std::vector<std::string>{"--minimized", path}));
}

TEST(TextEditor, StartsTheEditorDetachedWithThePathAsItsArgument) {
  testsupport::TestEnvironment env;
  // The script writes its argument count and first argument to got.tmp and then renames it, so
  // `got` is complete as soon as it exists.
  const auto script = env.writeFile("editor.sh",
                                    "#!/bin/sh\nprintf '%s|' \"$#\" \"$1\" > \"$(dirname \"$0\")/got.tmp\" && mv "
                                    "\"$(dirname \"$0\")/got.tmp\" \"$(dirname \"$0\")/got\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ScopedVariable visual("VISUAL", script.string());
  const std::string path = (env.root() / "x y;z.log").string();
  std::string error;
  ASSERT_TRUE(openInTextEditor(path, error)) << error;
  const auto got = env.root() / "got";
  // The editor is not waited for, so the test polls for its file.
  EXPECT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(got); }));
  // The count of 1 shows that the blank and the semicolon did not split the path.
  EXPECT_EQ(testsupport::TestEnvironment::readFile(got), "1|" + path + "|");
}

TEST(DroppedFiles, LocalFilesInDropOrder) {
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile("/tmp/b.log"), QUrl("https://example.invalid/x"), QUrl::fromLocalFile("/tmp/a.log")});
  EXPECT_EQ(droppedFiles(data), (std::vector<std::string>{"/tmp/b.log", "/tmp/a.log"}));
  // Plain text that looks like a path carries no URL and so gives no file.
  QMimeData text;
  text.setText("/tmp/c.log");
  EXPECT_TRUE(droppedFiles(text).empty());
}

}  // namespace
}  // namespace platform::desktop
