#pragma once
// Orders and table lists between their "|" field texts and their packed
// payloads: a 10-byte head, up to 100 lines of 14 bytes and up to 10 notes of
// 16 bytes for an order; records of 12 bytes for a table list.
#include <cstddef>
#include <cstdint>

#include "handlink/core/Frame.h"

namespace handlink {

inline constexpr size_t kApOrderHeadSize = 10;
inline constexpr size_t kApOrderLineSize = 14;
inline constexpr size_t kApOrderNoteSize = 16;
inline constexpr size_t kApOrderLinesMax = 100;
inline constexpr size_t kApOrderNotesMax = 10;
inline constexpr size_t kApOrderPayloadMax =
    kApOrderHeadSize + kApOrderLineSize * kApOrderLinesMax + kApOrderNoteSize * kApOrderNotesMax;  // 1570
inline constexpr size_t kApTableRecordSize = 12;
inline constexpr size_t kApTableRecordsMax = 500;

// The longest order text a received payload can give: the head, 100 lines
// with every field at its widest and 10 notes, with its zero byte.
inline constexpr size_t kApOrderTextMax = 15 + 24 + 100 * 43 + 10 * 18 + 2 + 1;

// Reads the ten fields of one order line into `line` (14 bytes); gives the
// characters consumed.
uint16_t ApParseLine(uint8_t* line, const char* text);

// Builds the order payload of an order text and sends it (command 2, value
// "B"); gives the byte sum of the notes part.
uint16_t ApSendOrder(const char* tag, const char* orderText);

// Writes the text of a received order payload ("A|" and the terminal, the
// head, the lines, the notes, ".|") into `text` (room `capacity`); with
// options bit 0 only the lines with the listing flag. 0 when the payload does
// not hold what its head announces.
uint16_t ApOrderText(uint32_t options, const ApFrameHeader& header, const uint8_t* payload, size_t length, char* text,
                     size_t capacity);

// Builds the table-list records of a table-list text and sends them
// (command 4); gives 0.
uint16_t ApSendTableList(const char* tag, const char* listText);

}  // namespace handlink
