// The print a disk of a split copy is known by: its size and SHA-256, the
// same from one build to the next, since a copy's disks are told apart by
// comparing the print of what a disk holds with the one taken when it was
// written.
#include "platform/zipctl/ContentPrint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace zc = platform::zipctl;

std::string hex(const std::string& bytes) {
  std::string text;
  char digit[3];
  for (const unsigned char c : bytes) {
    std::snprintf(digit, sizeof digit, "%02x", c);
    text += digit;
  }
  return text;
}

struct PrintCase {
  const char* name;
  std::string bytes;
  const char* digest;
};

TEST(ContentPrint, IsTheSizeAndSha256OfTheWholeFile) {
  const std::vector<PrintCase> cases = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Taken by the print of earlier builds: a segment longer than the
      // buffer it is read through, ending part-way into it.
      {"earlier print", zipctl_test::noise((3 << 20) + 5, 7),
       "fd174597d8551718116f71b678b7dca7a68a912cf90be7f36192da2ac57c02d8"},
  };
  testsupport::TestEnvironment env;
  for (const auto& c : cases) {
    const auto print = zc::printOf(env.writeFile(std::string(c.name) + ".bin", c.bytes));
    ASSERT_TRUE(print) << c.name;
    EXPECT_EQ(print->size, c.bytes.size()) << c.name;
    EXPECT_EQ(hex(print->digest), c.digest) << c.name;
  }
}

TEST(ContentPrint, AFileReadOnlyInPartOrNotAtAllHasNone) {
  testsupport::TestEnvironment env;
  EXPECT_FALSE(zc::printOf(env.root() / "missing"));
  EXPECT_FALSE(zc::printOf(env.root()));
}

TEST(ContentPrint, AFileMatchesOnlyThePrintOfItsOwnBytes) {
  testsupport::TestEnvironment env;
  const auto first = env.writeFile("first", zipctl_test::noise(5000, 1));
  const auto second = env.writeFile("second", zipctl_test::noise(5000, 2));
  const std::vector<zc::ContentPrint> prints = {*zc::printOf(env.writeFile("other", "x")), *zc::printOf(second),
                                                *zc::printOf(first)};
  EXPECT_EQ(zc::matchingPrint(first, prints), 2);
  EXPECT_EQ(zc::matchingPrint(second, prints), 1);
  EXPECT_EQ(zc::matchingPrint(env.writeFile("same size", zipctl_test::noise(5000, 3)), prints), -1);
}

}  // namespace
