#pragma once
// The files the point-of-sale program leaves for the printing tools, built
// for the tests: PARAMIMP.TMP in its two layouts (each value after a label
// that fills the columns before it), CR LF text, and the run of a tool of the
// build (TW_BIN_DIR) as a process of its own.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace printtools::testing {

// Windows-1252 bytes of the lines, each followed by CR LF.
std::string crlf(const std::vector<std::string>& lines);
// The same lines, each followed by LF alone.
std::string lf(const std::vector<std::string>& lines);

// A line with `value` starting at column `column` after a label.
std::string at(size_t column, const std::string& value);

using Codes = std::array<std::string, 5>;

struct TicketParams {
  std::string port = "LPT1", copies = "1", feeds = "1", drawerInUse = "S", cut = "N";
  Codes drawerOnly = {"27", "112", "0", "50", "250"};
  Codes cutCodes = {"29", "86", "0", "0", "0"};
  std::string serial = "9600,n,8,1", direct = "S", numImpre = "0", font = "Courier New";
  std::string drawerThroughSystem = "S", drawerPort = "LPT1", drawerSerial = "9600,n,8,1", drawerNumImpre = "0";
  std::string drawerWithTicket = "N", delay = "0";
  Codes drawerCodes = {"27", "112", "0", "25", "250"};
  std::string bold = "N", size = " 0";
  // Lines as written, for the lines the tests spoil: index 0 is line 1.
  std::vector<std::pair<size_t, std::string>> replaced;
  size_t lineCount = 32;
};
std::string paramImpTicket(const TicketParams& p);

struct InvoiceParams {
  std::string port = "LPT1", copies = "1";
  Codes pageStart = {"27", "64", "0", "0", "0"};
  std::string serial = "9600,n,8,1", direct = "S", numImpre = "0", font = "Arial", size = " 0";
};
std::string paramImpFactura(const InvoiceParams& p);

struct ProgramResult {
  int exitCode = -1;
  std::string errors;  // what it wrote to stderr
};
ProgramResult runProgram(const std::string& name);

}  // namespace printtools::testing
