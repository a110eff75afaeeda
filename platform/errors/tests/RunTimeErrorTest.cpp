/*
 * Checks the errno mapping, the fallback text and the exception through the public functions
 * alone. The first test runs a table of errno values through the three mappers, the second covers
 * numbers with and without a standard text, and the third throws an error and recovers it from its
 * base class.
 */
#include "platform/errors/RunTimeError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pe = platform::errors;

// Each row holds one errno and the number expected from openError, writeError and mediumError in
// turn. A new case in a mapper needs a row here.
TEST(RunTimeError, SystemErrorsBecomeTheNumbersTheProgramsShow) {
  struct Case {
    int errnum;
    int32_t opening;
    int32_t writing;
    int32_t medium;
  } const cases[] = {
      {ENOENT, pe::kFileNotFound, pe::kPathFileAccess, pe::kPathNotFound},
      {ENXIO, pe::kFileNotFound, pe::kPathFileAccess, pe::kDeviceUnavailable},
      {ENODEV, pe::kFileNotFound, pe::kPathFileAccess, pe::kDeviceUnavailable},
      {EACCES, pe::kPathFileAccess, pe::kPathFileAccess, pe::kPermissionDenied},
      {EROFS, pe::kPathFileAccess, pe::kPathFileAccess, pe::kPermissionDenied},
      {EBUSY, pe::kPathFileAccess, pe::kPathFileAccess, pe::kPathFileAccess},
      {EISDIR, pe::kPathFileAccess, pe::kPathFileAccess, pe::kPathFileAccess},
      {ENOSPC, pe::kPathFileAccess, pe::kDiskFull, pe::kDiskFull},
      {EFBIG, pe::kPathFileAccess, pe::kDiskFull, pe::kDiskFull},
      {EIO, pe::kPathFileAccess, pe::kPathFileAccess, pe::kDeviceIOError},
  };
  for (const auto& c : cases) {
    // The errno is streamed so that a failure tells which row broke.
    EXPECT_EQ(pe::openError(c.errnum).number, c.opening) << c.errnum;
    EXPECT_EQ(pe::writeError(c.errnum).number, c.writing) << c.errnum;
    EXPECT_EQ(pe::writeError(c.errnum).description, pe::describe(c.writing));
    EXPECT_EQ(pe::mediumError(c.errnum).number, c.medium) << c.errnum;
    EXPECT_EQ(pe::mediumError(c.errnum).description, pe::describe(c.medium));
  }
  // The loop compares texts with describe itself, so these literals are what would catch a changed
  // wording.
  EXPECT_EQ(pe::mediumError(EROFS).description, "Permiso denegado");
  EXPECT_EQ(pe::mediumError(EIO).description, "Error de E/S en el dispositivo");
}

TEST(RunTimeError, ANumberWithoutAStandardTextIsApplicationDefined) {
  EXPECT_EQ(pe::runTimeError(pe::kPrinterError).description, "Error de impresora");
  EXPECT_EQ(pe::runTimeError(1001).description, "Error definido por la aplicación o el objeto");
  // A default error has number 0 and converts to false; a nonzero number converts to true, with or
  // without a standard text.
  EXPECT_FALSE(pe::RunTimeError{});
  EXPECT_TRUE(pe::runTimeError(1001));
}

TEST(RunTimeError, ARaisedErrorCarriesItsNumberAndText) {
  try {
    // The text differs from the standard "Disco lleno", which proves that the exception keeps the
    // given description instead of looking one up.
    throw pe::RunTimeException({pe::kDiskFull, "Disco lleno: B:\\COPIA.ZIP"});
  } catch (const std::exception& e) {
    const auto* raised = dynamic_cast<const pe::RunTimeException*>(&e);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->number(), pe::kDiskFull);
    EXPECT_STREQ(e.what(), "Disco lleno: B:\\COPIA.ZIP");
    EXPECT_EQ(raised->error().description, e.what());
  }
}
