#pragma once
// The printing databases of a point-of-sale folder, created empty with the
// tables and columns that the printing tools read and write (the
// point-of-sale program owns them; the tools never create tables):
// DATImprefac.MDB, the invoice layout and data of LayoutPrint, and
// DATImpres.MDB, the printer and font lists of PrinterScan.
#include <filesystem>

#include "platform/errors/RunTimeError.h"

namespace standins::posdb {

bool createDatImprefac(const std::filesystem::path& folder, platform::errors::RunTimeError& error);
bool createDatImpres(const std::filesystem::path& folder, platform::errors::RunTimeError& error);

}  // namespace standins::posdb
