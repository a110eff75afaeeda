// The decoder is chosen from words in the file name only.
#include <gtest/gtest.h>

#include "loganalyser/decoders/DecoderChoice.h"

namespace logscope {
namespace {

// No log is written for these rows: the choice needs only the path text. Both "/" and "\\" end a
// folder, so "C:\\Hopper\\x.log" is judged by "x.log" and gets NoDecoder, while
// "C:\\logs\\Hopper.log" gets SmartHopper. Letter case does not matter.
TEST(DecoderChoice, FromTheFileName) {
  const struct {
    const char* path;
    DecoderKind kind;
    // Rows without a decoder still expect a text here, not null.
    const char* lbTipo;
  } cases[] = {
      {"/logs/payout1.log", DecoderKind::SmartPayout, "Note Validator"},
      {"PAYOUT.LOG", DecoderKind::SmartPayout, "Note Validator"},
      {"/var/report.txt", DecoderKind::SmartPayout, "Note Validator"},       // REPORT holds "PO"
      {"hp_po.log", DecoderKind::SmartPayout, "Note Validator"},             // the first row wins
      {"/data/Hopper/x.log", DecoderKind::NoDecoder, "Unknow device type"},  // folders do not count
      {"C:\\Hopper\\x.log", DecoderKind::NoDecoder, "Unknow device type"},
      {"C:\\logs\\Hopper.log", DecoderKind::SmartHopper, "Coin Recycler"},
      {"hp.bin", DecoderKind::SmartHopper, "Coin Recycler"},
      {"bulk.log", DecoderKind::Pelicano, "Coin Validator"},
      {"bv2.log", DecoderKind::Pelicano, "Coin Validator"},
      {"NF_HLSV.log", DecoderKind::NV11, "Note Recycler"},
      {"hlsv.log", DecoderKind::HLSV, "High Level"},
      {"scr.log", DecoderKind::SCR, "SCR Note Recycler"},
      {"cls.log", DecoderKind::CLS, "CLS"},
      {"ICS.log", DecoderKind::NoDecoder, "Unknow device type"},
      {"", DecoderKind::NoDecoder, "Unknow device type"},
  };
  for (const auto& c : cases) {
    const DecoderChoice e = chooseDecoder(c.path);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the streamed path
    // tells which row failed.
    EXPECT_EQ(e.kind, c.kind) << c.path;
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(e.lbTipo, c.lbTipo) << c.path;
  }
}

}  // namespace
}  // namespace logscope
