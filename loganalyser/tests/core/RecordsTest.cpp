// The record layer: time texts, byte readers, number fields, the
// binary-or-text test, the text forms and the sort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/ByteSearch.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/OrdenaShell.h"
#include "loganalyser/records/ReadAhead.h"
#include "loganalyser/records/ReadProgress.h"
#include "loganalyser/records/RecordTime.h"
#include "loganalyser/records/TextToRecord.h"
#include "testsupport/TestEnvironment.h"

namespace logscope {
namespace {

TEST(BasicVal, ReadsLikeBasicVal) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"7F ", 7},    {"1 2", 12}, {" -3.5x", -3.5}, {"", 0},    {"abc", 0},
      {"1E3", 1000}, {"2e", 2},   {"\t4\n5", 45},   {"3,5", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << c.text;
  EXPECT_EQ(ValHex("7F "), 127u);
  EXPECT_EQ(ValHex("7F,"), 127u);
  EXPECT_EQ(ValHex(""), 0u);
  EXPECT_EQ(ValHex("1A2B"), 0x1A2Bu);
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(-0.5), 0);
}

TEST(RecordTime, TimeTexts) {
  const struct {
    const char* text;
    int32_t seconds;
    int32_t tick;
  } cases[] = {
      {"1:02:05-123456", 3725, 123456},
      {"1500", 2, 1500},
      {"2500", 2, 2500},
      {"999", 1, 999},
      {"12:00:00-7-extra", 43200, 7},
      {"01:02:05-3000000000", 3725, -1294967296},
      {"00:00:00- 12 34", 0, 1234},
  };
  for (const auto& c : cases) {
    RegistreCR r;
    std::string error;
    ASSERT_TRUE(LlegeixTemps(r, 2, c.text, error)) << c.text << ": " << error;
    EXPECT_EQ(readSeconds(r), c.seconds) << c.text;
    EXPECT_EQ(LlegeixTick(r), c.tick) << c.text;
  }
  for (const char* bad : {"1:02-5", "01:02:05-4294967296", "5000000000"}) {
    RegistreCR r;
    std::string error;
    EXPECT_FALSE(LlegeixTemps(r, 2, bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(RecordTime, FormataTemps) {
  const struct {
    int32_t seconds;
    int32_t tick;
    const char* text;
  } cases[] = {
      {3725, 123456, "01:02:05-123456"},
      {45, 9, "00:00:45-9"},
      {90061, 1, "25:01:01-1"},
      {0, -1294967296, "00:00:00--1294967296"},
  };
  for (const auto& c : cases) {
    RegistreCR r;
    EscriuLong(r, 2, static_cast<uint32_t>(c.seconds));
    EscriuLong(r, 6, static_cast<uint32_t>(c.tick));
    EXPECT_EQ(FormataTemps(r), c.text);
  }
}

TEST(RegistreCR, ByteReaders) {
  RegistreCR r;
  const struct {
    uint8_t b[4];
    int32_t value;
  } cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0, 0, 0, 0x80}, INT32_MIN},
      {{0x10, 0x27, 0, 0}, 10000},
  };
  for (const auto& c : cases) {
    std::copy(std::begin(c.b), std::end(c.b), r.bytes.begin() + 20);
    EXPECT_EQ(Llegeix32(r, 20), c.value);
  }
  EscriuLong(r, 297, 0x01020304u);
  EXPECT_EQ(LlegeixLong(r, 297), 0x01020304u);
  EXPECT_THROW(Llegeix32(r, 298), DecodeError);
  EXPECT_THROW(r.data(290), DecodeError);
}

TEST(NumberFormat, Fields) {
  setNumberFormat({",", ".", 3});
  EXPECT_EQ(FormataNum(123456, 4), "3456");
  EXPECT_EQ(FormataNum(-5, 4), "  -5");
  EXPECT_EQ(FormataImport(123456, 10), "  1.234,56");
  EXPECT_EQ(FormataImport(-5, 8), "   -0,05");
  EXPECT_EQ(FormataImport(0, 9), "     0,00");
  EXPECT_EQ(FormataImport(123456789, 8), "4.567,89");
  EXPECT_EQ(alignRight("5€", 4), "  5€");
  EXPECT_EQ(Hex(0xEC), "EC");
  setNumberFormat({".", ",", 3});
  EXPECT_EQ(FormataImport(100000000, 12), "1,000,000.00");
  setNumberFormat({});
}

TEST(LogFile, BinaryOrText) {
  testsupport::TestEnvironment env;
  const struct {
    const char* name;
    std::string bytes;
    bool binary;
  } cases[] = {
      {"cmd.bin", std::string("C\0\0\0\0\0\0\0\0\0\0", 11), true},
      {"resp.bin", "R", true},
      {"cls.txt", "CLS 12:00\n", false},
      {"cl.txt", "CL", true},
      {"empty.log", "", false},
      {"text.log", "12:00:00-1 0x07\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EsBinari(env.writeFile(c.name, c.bytes).string()), c.binary) << c.name;
  EXPECT_FALSE(EsBinari((env.root() / "missing.log").string()));
  EXPECT_FALSE(EsBinari(env.root().string()));
  FileBytes bytes;
  std::string error;
  EXPECT_FALSE(readFile((env.root() / "missing.log").string(), bytes, error));
  EXPECT_NE(error.find("missing.log"), std::string::npos);
}

// Logs of a few megabytes take their buffer from a different allocation
// than small ones; each is read whole into the same buffer, which grows and
// shrinks between them.
TEST(LogFile, ReadsSmallAndLargeFilesWhole) {
  testsupport::TestEnvironment env;
  FileBytes bytes;
  std::string error;
  for (const size_t size : {size_t{2} << 20, (size_t{2} << 20) - 1, (size_t{5} << 20) + 3, size_t{300}}) {
    std::string written(size, '\0');
    for (size_t i = 0; i < size; ++i) written[i] = static_cast<char>(i * 131 + i / 4096);
    const std::string path = env.writeFile("log" + std::to_string(size), written).string();
    ASSERT_TRUE(readFile(path, bytes, error)) << error;
    EXPECT_EQ(asText(bytes), written) << size;
  }
}

// The hits of a sixteen-byte search as bits, bit k for byte k: every pattern
// of hits, by the processor's own gathering where there is one and by the
// multiplication that stands in for it.
TEST(ByteSearch, HitsAsBits) {
  for (unsigned pattern = 0; pattern < 0x10000; ++pattern) {
    char bytes[16];
    for (unsigned k = 0; k < 16; ++k) bytes[k] = (pattern >> k & 1) ? ' ' : 'x';
    const auto mask = load16(bytes) == ' ';
    ASSERT_EQ(ByteHits::of(mask).bits(), pattern);
    ASSERT_EQ(ByteHits::gathered(mask), pattern);
  }
}

TEST(LogFile, LinesAndFields) {
  LineReader lines("a\r\nb\rc\n\nd");
  std::vector<std::string> got;
  std::string_view line;
  while (lines.read(line)) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "", "d"}));

  FieldReader reader("CLS,  \"12:00 0x01, 0x02\" junk,3\r\n\"open");
  std::vector<std::string> fields;
  std::string field;
  while (reader.read(field)) fields.push_back(field);
  EXPECT_EQ(fields, (std::vector<std::string>{"CLS", "12:00 0x01, 0x02", "3", "open"}));
}

// A file read piece by piece gives the lines of the same text read whole,
// each split at its blanks: also where a CR LF, a lone CR, a blank or a line
// longer than a piece meets the end of a piece or of a block of 64 bytes, at
// the end of the first piece and of those read into the second buffer and
// back into the first, where the start of a line left over from a piece is
// as long as the room for it in front of the next (4 KiB) or longer, and at
// the end of the file.
TEST(LogFile, StreamedLinesAreTheLinesOfTheWholeText) {
  testsupport::TestEnvironment env;
  const size_t piece = LineStream::kPiece;
  const auto fill = [](size_t n) {
    std::string text(n, 'x');
    for (size_t i = 7; i < n; i += 11) text[i] = ' ';
    return text;
  };
  const auto x = [](size_t n) { return std::string(n, 'x'); };
  // Lines of 40 bytes or less, the last line end at byte n - 1.
  const auto lines = [&](size_t n) {
    std::string text;
    while (text.size() < n) text += fill(std::min<size_t>(39, n - text.size() - 1)) + "\n";
    return text;
  };
  // Lines of every length up to two blocks and a half with each line end,
  // so that ends and blanks stand at every place of a block.
  std::string lengths;
  for (const char* end : {"\r\n", "\n", "\r"})
    for (size_t n = 0; n < 160; ++n) lengths += fill(n) + end;
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"CR LF across the piece end", fill(piece - 1) + "\r\nnext\r\n"},
      {"lone CR at the piece end", fill(piece - 1) + "\rnext"},
      {"LF first in the next piece", fill(piece) + "\nnext\n"},
      {"blank last in the piece", x(piece - 1) + " a\n"},
      {"blank first in the next piece", x(piece) + " a\n"},
      {"blank before a CR LF across the piece end", x(piece - 2) + " \r\n b"},
      {"line of three pieces", "a\n" + fill(3 * piece) + "\r\nb"},
      {"CR LF across the second piece end", lines(2 * piece - 1) + "\r\nnext\r\n"},
      {"lone CR at the third piece end", lines(3 * piece - 1) + "\rnext"},
      {"blank across the third piece end", lines(3 * piece - 20) + x(19) + " " + x(20) + "\n"},
      {"line start as long as the room", lines(piece - 4096) + fill(5000) + "\nb"},
      {"line start longer than the room", lines(piece - 4097) + fill(5000) + "\nb\r\n" + lines(piece)},
      {"line over two piece ends, short lines after it",
       lines(piece - 100) + fill(piece + 200) + "\r\n" + lines(3 * piece)},
      {"lines of every length", lengths},
      {"empty lines and a CR at the end", "\n\n\r\n\r"},
      {"blanks only, doubled and at both ends", " \n  a  b \r\n \r"},
      {"small, no final line end", "a\r\nb c\rc\n\nd  e f"},
      {"empty", ""},
  };
  const auto split = [](std::string_view line) {
    std::vector<std::string> pieces{""};
    for (const char c : line) {
      if (c == ' ')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    return pieces;
  };
  for (const auto& [label, text] : texts) {
    const std::string path = env.writeFile("lines.log", text).string();
    std::vector<std::string> whole, streamed;
    std::vector<std::vector<std::string>> wholePieces, streamedPieces;
    std::string_view line;
    for (LineReader reader(text); reader.read(line);) {
      whole.emplace_back(line);
      wholePieces.push_back(split(line));
    }
    LineStream stream(' ');
    std::string error;
    ASSERT_TRUE(stream.open(path, error)) << error;
    for (std::span<std::string_view> pieces; stream.read(line, pieces);) {
      streamed.emplace_back(line);
      streamedPieces.emplace_back(pieces.begin(), pieces.end());
    }
    EXPECT_EQ(streamed, whole) << label;
    EXPECT_EQ(streamedPieces, wholePieces) << label;
    EXPECT_EQ(ReadProgress::Share(), 1.0) << label;
  }
  LineStream stream(' ');
  std::string error;
  EXPECT_FALSE(stream.open((env.root() / "missing.log").string(), error));
  EXPECT_NE(error.find("missing.log"), std::string::npos);
}

// The lines of a file as LineStream hands them on.
std::vector<std::string> streamedLines(LineStream& stream) {
  std::vector<std::string> lines;
  std::string_view line;
  for (std::span<std::string_view> pieces; stream.read(line, pieces);) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> wholeLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string_view line;
  for (LineReader reader(text); reader.read(line);) lines.emplace_back(line);
  return lines;
}

size_t openDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A file of several pieces cut short after it was opened (a log rotated
// while it is read) ends where it was cut, its last line without its end; a
// stream given up, or opened on another file, while the next piece is being
// read leaves no descriptor open and reads the other file from its start.
TEST(LogFile, StreamCutShortOrGivenUp) {
  testsupport::TestEnvironment env;
  std::string text;
  for (size_t n = 0; text.size() < 3 * LineStream::kPiece; ++n) text += "line " + std::to_string(n) + "\r\n";
  const std::string path = env.writeFile("long.log", text).string();
  const size_t cut = LineStream::kPiece + LineStream::kPiece / 2 + 3;
  std::string error;
  {
    LineStream stream(' ');
    ASSERT_TRUE(stream.open(path, error)) << error;
    std::filesystem::resize_file(path, cut);
    EXPECT_EQ(streamedLines(stream), wholeLines(std::string_view(text).substr(0, cut)));
  }
  env.writeFile("long.log", text);
  const std::string other = env.writeFile("other.log", "first\nsecond").string();
  const size_t before = openDescriptors();
  {
    LineStream stream(' ');
    ASSERT_TRUE(stream.open(path, error)) << error;
    std::string_view line;
    std::span<std::string_view> pieces;
    ASSERT_TRUE(stream.read(line, pieces));
    EXPECT_EQ(line, "line 0");
    // Time for the next piece to be read, so that bytes of the first file
    // left in flight would be handed on as the other's.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(stream.open(other, error)) << error;
    EXPECT_EQ(streamedLines(stream), (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(stream.open(path, error)) << error;
    ASSERT_TRUE(stream.read(line, pieces));
  }
  EXPECT_EQ(openDescriptors(), before);
}

// The reads made on the reader's thread: what each read, the look at the
// bytes made there, and a read that fails given back as such.
TEST(ReadAhead, ReadsOnItsThreadAndGivesFailuresBack) {
  testsupport::TestEnvironment env;
  const std::string path = env.writeFile("ahead.log", "0123456789").string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ReadAhead ahead;
  std::string bytes(8, '.');
  std::vector<size_t> looked;
  for (const std::string_view expected : {"012345", "6789"}) {
    looked.clear();
    ahead.ask(fd, bytes.data(), 6, [&](size_t n) { looked.push_back(n); });
    EXPECT_TRUE(ahead.asked());
    EXPECT_EQ(ahead.take(), static_cast<ssize_t>(expected.size()));
    EXPECT_FALSE(ahead.asked());
    EXPECT_EQ(looked, std::vector<size_t>{expected.size()});
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  }
  looked.clear();
  ahead.ask(fd, bytes.data(), 6, [&](size_t n) { looked.push_back(n); });
  EXPECT_EQ(ahead.take(), 0) << "at the end";
  const int folder = ::open(env.root().c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ahead.ask(folder, bytes.data(), 6, [&](size_t n) { looked.push_back(n); });
  EXPECT_EQ(ahead.take(), -1) << "a folder cannot be read";
  EXPECT_TRUE(looked.empty()) << "nothing to look at after the end or a failure";
  ::close(folder);
  ::close(fd);
  // Given up with a read in flight: it ends before the memory it fills is
  // gone (a sanitizer would see the write).
  const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(again, 0);
  {
    const auto into = std::make_unique<char[]>(10);
    ReadAhead abandoned;
    abandoned.ask(again, into.get(), 10, [&](size_t) { into[0] = '!'; });
  }
  ::close(again);
}

struct Conversion {
  const char* label;
  bool (*convert)(std::string_view, RegistreCR&, std::string&);
  const char* text;
  char kind;
  int status;
  int length;
  std::vector<uint8_t> payload;
  int32_t tick;
};

TEST(TextToRecord, TextForms) {
  const Conversion cases[] = {
      {"ssp command",
       ConverteixComandaSSP,
       "01:02:05-123456 0x07 0x7F 0x7F,0xF0",
       'C',
       0,
       4,
       {0x07, 0x7F, 0x7F, 0xF0},
       123456},
      {"ssp response", ConverteixRespostaSSP, "1500 0xF0 0xEE 0x02 Status=3", 'R', 3, 3, {0xF0, 0xEE, 0x02}, 1500},
      {"cctalk command", ConverteixComandaCLS, "1500 0x07 0x7F 0x7F 0xF0", 'C', 0, 3, {0x07, 0x7F, 0x7F, 0xF0}, 1500},
      {"cctalk list", ConverteixComandaCLS, "1500 [254][1]", 'C', 0, 1, {254, 1}, 1500},
      {"cctalk list response", ConverteixRespostaCLS, "1500 #6 [0][12]", 'R', 6, 1, {0, 12}, 1500},
      {"cctalk empty response", ConverteixRespostaCLS, "1500 #6", 'R', 6, 0, {0}, 1500},
      {"scr command", ConverteixComandaSCR, "1500 0x22 0x01", 'C', 0, 2, {0x22, 0x01}, 1500},
      {"scr empty response", ConverteixRespostaSCR, "1500 =5", 'R', 5, 0, {0}, 1500},
  };
  for (const auto& c : cases) {
    RegistreCR r;
    r.bytes.fill(0xAA);
    std::string error;
    ASSERT_TRUE(c.convert(c.text, r, error)) << c.label << ": " << error;
    EXPECT_EQ(r.Tipus(), c.kind) << c.label;
    EXPECT_EQ(r.Estat(), c.status) << c.label;
    EXPECT_EQ(r.Longitud(), c.length) << c.label;
    EXPECT_EQ(LlegeixTick(r), c.tick) << c.label;
    for (size_t k = 0; k < c.payload.size(); ++k)
      EXPECT_EQ(r.data(static_cast<int>(k)), c.payload[k]) << c.label << " byte " << k;
    EXPECT_EQ(r.data(static_cast<int>(c.payload.size())), 0xAA) << c.label << ": later bytes stay as they were";
  }
}

TEST(TextToRecord, TextsThatDoNotConvert) {
  std::string many = "1 ";
  for (int i = 0; i < 256; ++i) many += "0x01";
  const struct {
    const char* label;
    bool (*convert)(std::string_view, RegistreCR&, std::string&);
    std::string text;
  } cases[] = {
      {"byte above 255", ConverteixComandaSSP, "1 0x1A2B"},
      {"response without status", ConverteixRespostaSSP, "1 0xF0"},
      {"status run into the bytes", ConverteixRespostaSSP, "1 Status=3 0 0xF0"},
      {"cctalk command without bytes", ConverteixComandaCLS, "1500"},
      {"clock without seconds", ConverteixComandaSSP, "1:02-5 0x07"},
      {"256 ssp bytes", ConverteixComandaSSP, many},
      {"scr response without outcome", ConverteixRespostaSCR, "1 0x22"},
  };
  for (const auto& c : cases) {
    RegistreCR r;
    std::string error;
    EXPECT_FALSE(c.convert(c.text, r, error)) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
  }
  // Val reads "3 0" as 30: the outcome must not be followed by a blank and a digit.
  RegistreCR r;
  std::string error;
  ASSERT_TRUE(ConverteixRespostaSSP("1 0xF0 Status=3 0", r, error));
  EXPECT_EQ(r.Estat(), 30);
  std::string cctalk = "1 ";
  for (int i = 0; i < 256; ++i) cctalk += "0x01";
  EXPECT_TRUE(ConverteixComandaCLS(cctalk, r, error)) << "ccTalk takes 256 bytes";
  EXPECT_EQ(r.Longitud(), 255);
}

TEST(OrdenaShell, Sorts) {
  std::vector<int32_t> empty{3, 1, 2};
  OrdenaShell(empty, 2, 1);
  EXPECT_EQ(empty, (std::vector<int32_t>{3, 1, 2}));
  std::mt19937 rng(7);
  std::vector<int32_t> v(1000);
  for (auto& x : v) x = static_cast<int32_t>(rng());
  std::vector<int32_t> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  OrdenaShell(v, 0, 999);
  EXPECT_EQ(v, sorted);
  std::vector<int32_t> part{9, 5, 4, 3, 0};
  OrdenaShell(part, 1, 3);
  EXPECT_EQ(part, (std::vector<int32_t>{9, 3, 4, 5, 0}));
}

}  // namespace
}  // namespace logscope
