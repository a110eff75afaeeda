#pragma once
// InvoicePrint: prints the invoice of TEMPTICK.TMP on the invoice printer
// that PARAMIMP.TMP (layout ParamImpFactura) describes. A line holding
// "SIGUE --->" (not the first) ends its page: on the raw kinds a form feed
// and the start-of-page sequence follow it; on the system printer the page
// is a print job of its own, with the logo LogoF.BMP at its top.
#include "printtools/core/Tool.h"

namespace printtools {

inline constexpr const char* kInvoicePrint = "InvoicePrint";

int runInvoicePrint(ToolHost& host);

}  // namespace printtools
