#include "cashclient/tests/EngineFixture.h"

#include "wire/FieldValues.h"

using namespace tw;
using tw::testing::EngineTest;

// The controller pulls the firmware file while the update waits: a 2500-byte
// file comes in blocks of 1024, 1024 and 452.
TEST_F(EngineTest, FirmwareFileIsPulledDuringTheUpdate) {
  std::string firmware(2500, '\0');
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = char(i * 7 % 256);
  const auto file = env.writeFile("fw/coin.bin", firmware);
  env.writeFile("secret.txt", "do not send");
  ASSERT_TRUE(connect());

  std::string pulled;
  std::vector<std::size_t> blocks;
  std::size_t announced = 0;
  auto askNext = [&] {
    const std::size_t count = std::min<std::size_t>(1024, announced - pulled.size());
    peer.expectBlock = count == 0 ? 0 : count;
    peer.write("$117|" + wire::number(std::int64_t(pulled.size())) + "#");
  };
  peer.onBlock = [&](const std::string& bytes) {
    blocks.push_back(bytes.size());
    pulled += bytes;
    if (pulled.size() < announced) return askNext();
    peer.write("$118#");
    peer.write("$56|1#");
  };
  peer.onFrame = [&](const std::string& body) {
    const auto f = wire::splitBody(body);
    if (f[0] == "56") {
      // Another file first: it gets no answer at all.
      peer.write("$116|" + (env.root() / "secret.txt").string() + "#");
      return peer.write("$116|" + f[1] + "#");
    }
    if (f[0] == "80") {
      announced = std::size_t(wire::lenientNumber(f[1]));
      askNext();
    }
  };
  EXPECT_TRUE(warden.UpdateSmartFirmware(file.string(), VXSD_CoinHopper));
  EXPECT_EQ(peer.frames.front(), "56|" + file.string() + "|1");
  EXPECT_EQ(peer.frames[1], "80|2500") << "the other file was not announced";
  EXPECT_EQ(blocks, (std::vector<std::size_t>{1024, 1024, 452}));
  EXPECT_EQ(pulled, firmware);

  // Once the update has ended, the file is no longer handed out.
  peer.onFrame = {};
  const auto before = peer.frames.size();
  peer.write("$116|" + file.string() + "#");
  tw::testing::pumpFor(100);
  EXPECT_EQ(peer.frames.size(), before);
}
