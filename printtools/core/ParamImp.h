#pragma once
// PARAMIMP.TMP, the printing parameters the point-of-sale program writes
// before it starts a printing tool, in the layout of that tool. Nothing in
// the file tells the layouts apart. Texts are UTF-8 here; control sequences
// are built (and checked) while the file is read, before anything prints.
#include <filesystem>
#include <string>

#include "platform/errors/RunTimeError.h"
#include "printchannel/SecuenciaControl.h"

namespace printtools {

using platform::errors::RunTimeError;
using printchannel::SecuenciaControl;

// ParamImpTicket: the ticket printer and its cash drawer (32 lines), read by
// Imprime, ListPrint and cajon.
struct ParamImpTicket {
  std::string portText;              // 1
  int copies = 0;                    // 2, 0 means 1
  int feeds = 0;                     // 3, 0 means 1
  bool drawerInUse = false;          // 4
  bool cut = false;                  // 5
  SecuenciaControl drawerOnly;       // 6-10, the drawer program's SecuenciaAperturaCajon
  SecuenciaControl cutSequence;      // 11-15
  std::string serialSettings;        // 16
  bool systemPrinter = false;        // 17
  int numImpre = 0;                  // 18
  std::string fontName;              // 19
  bool drawerThroughSystem = false;  // 20
  std::string drawerPortText;        // 21
  std::string drawerSerialSettings;  // 22
  int drawerNumImpre = 0;            // 23
  bool drawerWithTicket = false;     // 24
  int drawerDelay = 0;               // 25, milliseconds
  SecuenciaControl drawerSequence;   // 26-30, sent by Imprime before each copy
  bool bold = false;                 // 31
  int fontSize = 0;                  // 32, points; 0 or less keeps the printer's
};

// Reads lines 1 to `lastLine` (23 for cajon, 32 for Imprime and ListPrint);
// a file that ends before is error 62.
bool readParamImpTicket(const std::filesystem::path& file, int lastLine, ParamImpTicket& out, RunTimeError& error);

// ParamImpFactura: the invoice printer (21 lines), read by InvoicePrint.
struct ParamImpFactura {
  std::string portText;        // 1
  double copies = 0;           // 2, as written: 0 means 1, a fraction counts its whole part
  SecuenciaControl pageStart;  // 10-14, SecuenciaInicioPagina
  std::string serialSettings;  // 15
  bool systemPrinter = false;  // 18
  int numImpre = 0;            // 19
  std::string fontName;        // 20
  int fontSize = 0;            // 21, points; 0 keeps the printer's
};

bool readParamImpFactura(const std::filesystem::path& file, ParamImpFactura& out, RunTimeError& error);

}  // namespace printtools
