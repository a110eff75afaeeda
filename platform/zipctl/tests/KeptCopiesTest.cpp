#include "platform/zipctl/KeptCopies.h"

#include <gtest/gtest.h>

#include "platform/zipctl/RemovableMedium.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

// A spanned copy killed on disk 2, once disk 2's old archive gave way: the
// hard disk keeps disk 1's and disk 2's old archives, both for the same
// drive's COPIA.ZIP. Disk 2, left with its segment begun, gets back its
// own, never disk 1's (which of the two is listed first is chance, so
// each run takes new names for them; 20 runs).
TEST(KeptCopies, ADiskLeftBegunGetsBackItsOwnOldArchiveNotAnEarlierDisks) {
  testsupport::TestEnvironment env;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path kept = env.root() / "kept" / std::to_string(run);
    const fs::path copy = env.root() / "stick" / std::to_string(run) / "COPIA.ZIP";
    {
      platform::zipctl::KeptCopies copies(kept);
      env.writeFile(fs::relative(copy, env.root()), "disk 1 of last week");
      ASSERT_TRUE(copies.keep(0, copy));
      env.writeFile(fs::relative(copy, env.root()), "disk 2 of last week");
      ASSERT_TRUE(copies.keep(1, copy));
      fs::remove(copy);
      env.writeFile(fs::relative(platform::zipctl::RemovableMedium::partName(copy), env.root()), "disk 2's new");
    }  // killed: what it kept stays
    platform::zipctl::putBackLeftCopies(kept);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(copy), "disk 2 of last week");
  }
}
