#pragma once
// LayoutPrint: prints one invoice on pre-printed stationery from
// DATImprefac.MDB: every value at its own place of the page, in character
// cells (1/12 inch across, 1/6 inch down), on the system printer that
// NumImpreSel names. Every page carries the logo and the header; the body
// rows run from row ComienzoCuerpo, NumLineasCuerpo to a page; the footer
// comes once, on the last page; each page is a print job of its own.
//
// The whole invoice is read and laid out before the first page prints, so a
// value that may not be empty (or that is no value of its form) stops the run
// with nothing printed rather than with half an invoice.
#include "printtools/core/Tool.h"

namespace printtools {

inline constexpr const char* kLayoutPrint = "LayoutPrint";

// The run-time error report: the number and its description.
std::string runTimeErrorReport(const RunTimeError& error);

int runLayoutPrint(ToolHost& host);

}  // namespace printtools
