#pragma once
// The menu database: the point-of-sale program's menu text file turned into
// fifteen tables of fixed-size binary records, the payload of the menu
// download. Records are a letter, fields each ended by "|", and ";"; ":"
// ends the file. Integers in the records are little-endian.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace handlink {

enum ApTable : uint8_t {
  kApDepartments = 0,
  kApItems = 1,
  kApCondiments = 2,
  kApModifiers = 3,
  kApCooking = 4,
  kApWaiters = 5,
  kApPayments = 6,
  kApDocuments = 7,
  kApGuests = 8,
  kApRates = 9,
  kApLinks = 10,
  kApSettings = 11,
  kApTableE = 12,
  kApTableR = 13,
  kApTableH = 14,
};
inline constexpr size_t kApTableCount = 15;

struct ApTableLayout {
  uint8_t type;         // the record's table type byte
  uint16_t recordSize;  // bytes
  uint16_t capacity;    // records held
  int32_t idLimit;      // highest identifier accepted, -1 no limit
};
const ApTableLayout& ApLayoutOf(size_t table);

// The tables and the load and transfer state they share with the menu
// download and the memory dump.
struct ApMenuState {
  std::array<std::vector<uint8_t>, kApTableCount> tables;
  std::array<uint16_t, kApTableCount> counts{};
  uint16_t totalRecords = 0;  // ApTotalRecords
  uint16_t sentRecords = 0;   // ApSentRecords
  uint8_t currentTable = 0;   // ApCurrentTable
  uint16_t nextRecord = 0;    // ApNextRecord: the one cursor of the transfers
  uint16_t nextLineId = 1;    // ApNextLineId

  ApMenuState();
  uint8_t* Record(size_t table, size_t index) { return tables[table].data() + index * ApLayoutOf(table).recordSize; }
  void Clear();
};
ApMenuState& ApMenu();

// Loads a menu database file (a Windows path of the caller); 1 when it was
// read to its end mark, 0 when it could not be opened (or has no end mark:
// what was read before the end of the file stays loaded).
uint8_t ApOpenDataBase(const char* windowsPath);
// The same from the file's text.
bool ApLoadMenuText(std::string_view text);

}  // namespace handlink
