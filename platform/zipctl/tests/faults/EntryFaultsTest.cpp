// The heap under a write of many entries. The zip library opens and frees a
// deflate stream for every entry, a few hundred KiB at the top of the heap;
// when the C library hands that top back to the kernel after each entry, the
// next one faults fresh pages in and clears its hash table on them, which
// doubles the CPU a backup costs. Counted in page faults, not in time, so
// that a loaded machine cannot move it.
//
// This test has a process of its own: the heap's thresholds are process
// state, and another test's large free would have raised them for it.
//
// A sanitizer that brings an allocator of its own (address, thread, memory)
// keeps freed blocks aside on purpose and ignores the C library's
// thresholds: there the count tells nothing of the controls, and the test
// skips, saying so.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace zc = platform::zipctl;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
constexpr bool kSanitizersAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitizersAllocator = true;
#else
constexpr bool kSanitizersAllocator = false;
#endif
#else
constexpr bool kSanitizersAllocator = false;
#endif

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(EntryFaults, ManyPicturesFaultInNoFreshHeapPerEntry) {
  if (kSanitizersAllocator) GTEST_SKIP() << "the sanitizer's allocator, not the C library's, serves this build";
  testsupport::TestEnvironment env;
  // Button pictures as a backup set holds them: small files, one entry each.
  constexpr int kEntries = 400;
  for (int i = 0; i < kEntries; ++i)
    env.writeFile("drive_c/PX/IMGPLA/" + std::to_string(i) + ".BMP",
                  std::string(6000, char('A' + i % 26)) + zipctl_test::noise(7000, unsigned(i)));
  zc::ArchiveWriter writer;
  writer.setArchivePath("C:\\COPIA.ZIP");
  writer.setItemList("\"C:\\PX\\IMGPLA\\*.*\"");

  const long before = minorFaults();
  writer.setAction(zc::ArchiveWriter::kActionAdd);
  const long faults = minorFaults() - before;

  ASSERT_EQ(writer.Result(), zc::kSuccess);
  // A deflate stream faulted in afresh costs some 40 pages; what an entry
  // needs of its own (its name, the file's buffer) is far below 4 on average.
  EXPECT_LT(double(faults) / kEntries, 4.0) << faults << " minor page faults for " << kEntries << " entries";
}

}  // namespace
