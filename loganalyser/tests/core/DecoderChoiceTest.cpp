// The decoder is chosen from words in the file name only.
#include <gtest/gtest.h>

#include "loganalyser/decoders/DecoderChoice.h"

namespace logscope {
namespace {

TEST(EleccioDecoder, FromTheFileName) {
  const struct {
    const char* path;
    TipusDecoder tipus;
    const char* lbTipo;
  } cases[] = {
      {"/logs/payout1.log", TipusDecoder::SmartPayout, "Note Validator"},
      {"PAYOUT.LOG", TipusDecoder::SmartPayout, "Note Validator"},
      {"/var/report.txt", TipusDecoder::SmartPayout, "Note Validator"},  // REPORT holds "PO"
      {"hp_po.log", TipusDecoder::SmartPayout, "Note Validator"},        // the first row wins
      {"/data/Hopper/x.log", TipusDecoder::Cap, "Unknow device type"},   // folders do not count
      {"C:\\Hopper\\x.log", TipusDecoder::Cap, "Unknow device type"},
      {"C:\\logs\\Hopper.log", TipusDecoder::SmartHopper, "Coin Recycler"},
      {"hp.bin", TipusDecoder::SmartHopper, "Coin Recycler"},
      {"bulk.log", TipusDecoder::Pelicano, "Coin Validator"},
      {"bv2.log", TipusDecoder::Pelicano, "Coin Validator"},
      {"NF_HLSV.log", TipusDecoder::NV11, "Note Recycler"},
      {"hlsv.log", TipusDecoder::HLSV, "High Level"},
      {"scr.log", TipusDecoder::SCR, "SCR Note Recycler"},
      {"cls.log", TipusDecoder::CLS, "CLS"},
      {"ICS.log", TipusDecoder::Cap, "Unknow device type"},
      {"", TipusDecoder::Cap, "Unknow device type"},
  };
  for (const auto& c : cases) {
    const Eleccio e = EscullDecoder(c.path);
    EXPECT_EQ(e.tipus, c.tipus) << c.path;
    EXPECT_STREQ(e.lbTipo, c.lbTipo) << c.path;
  }
}

}  // namespace
}  // namespace logscope
