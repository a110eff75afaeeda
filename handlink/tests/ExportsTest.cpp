// The library as the point-of-sale program sees it: loaded with dlopen and
// driven through its exports only, against the simulated access point.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "handlink/HandLink.h"
#include "handlink/tests/SimAccessPoint.h"
#include "testsupport/Eventually.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

using testing::SimAccessPoint;
using testing::SimFrame;
using testing::SimReply;
using testsupport::eventually;

// The exports, bound by name.
struct HandLinkLibrary {
  // RTLD_LOCAL keeps the library's symbols out of the global lookup, so the tests reach them only
  // through dlsym. A failed load is recorded and leaves the handle null, after which get reports
  // each name asked for.
  HandLinkLibrary() {
    const char* bin = std::getenv("TW_BIN_DIR");
    const std::string path = std::string(bin ? bin : ".") + "/libHandLink.so";
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) ADD_FAILURE() << dlerror();
  }
  ~HandLinkLibrary() {
    if (handle) dlclose(handle);
  }
  template <typename F>
  F* get(const char* name) const {
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) ADD_FAILURE() << "no export " << name;
    return reinterpret_cast<F*>(symbol);
  }
  void* handle = nullptr;
};

// Declares a local constant with the export's own name, hiding the header's declaration, so later
// calls read like plain ones but go through the loaded library. The header supplies the type;
// dlsym itself checks only the name.
#define EXPORT(name) const auto name = lib().get<decltype(::name)>(#name)

// Loaded on first use and shared by the tests of this process, so library state can carry over
// from one test to the next.
const HandLinkLibrary& lib() {
  static HandLinkLibrary library;
  return library;
}

class Exports : public ::testing::Test {
 protected:
  Exports() { env.mapDevice("com1", ap.devicePath()); }
  // Closes the port while the simulator still exists, so a test that stops early does not leave it
  // open for the next one. The result is ignored because many tests have closed it already.
  ~Exports() override {
    EXPORT(Dll_CloseSerial);
    Dll_CloseSerial();
  }

  // Polls Dll_RxManager until a message comes (bounded).
  int32_t nextMessage(std::string* text) {
    EXPORT(Dll_RxManager);
    std::vector<char> buffer(HANDLINK_MESSAGE_TEXT_SIZE, 0);
    // The exports take the address of a pointer to the buffer, hence the extra variable.
    char* address = buffer.data();
    int32_t length = 0;
    int32_t letter = 0;
    // Letter 0 stands for no message yet. If none comes in time, 0 is returned and fails the
    // caller's comparison.
    eventually([&] { return (letter = Dll_RxManager(0, &address, &length)) != 0; });
    *text = std::string(buffer.data(), static_cast<size_t>(length));
    return letter;
  }

  // Waits only until some frame is there, not for a newer one. Where an earlier frame may still be
  // listed, the tests clear the list first or wait for a count.
  SimFrame lastFrame() {
    EXPECT_TRUE(eventually([&] { return !ap.frames().empty(); }));
    return ap.frames().back();
  }

  testsupport::TestEnvironment env;
  SimAccessPoint ap;
};

// In upper-case hex these bytes read 001BC5800AFF, the text expected in the messages below.
const std::vector<uint8_t> kTerminal = {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF};

SimReply fromTerminal(uint16_t command, uint32_t value, std::vector<uint8_t> payload = {}) {
  SimReply reply{command, value, std::move(payload)};
  reply.terminal = kTerminal;
  return reply;
}

TEST_F(Exports, VersionReferencesAndOneEntryPoint) {
  EXPORT(Dll_GetDllVersion);
  char buffer[16];
  // The filling shows how far the export writes: seven characters and a zero byte, with the ninth
  // byte still x.
  std::memset(buffer, 'x', sizeof buffer);
  char* address = buffer;
  EXPECT_EQ(Dll_GetDllVersion(&address), 7);
  EXPECT_EQ(std::string(buffer, 8), std::string("QN 5.02\0", 8));
  EXPECT_EQ(buffer[8], 'x');
  EXPECT_EQ(Dll_GetDllVersion(nullptr), 0);
  // Both names must resolve to the same address, one function exported twice.
  EXPECT_EQ(lib().get<void>("Dll_SetBlueToothState"), lib().get<void>("Dll_SetRadioState"));

  // Before any message, the last terminal is 12 zero bytes.
  EXPORT(Dll_GetLastConnectedKEVO);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(Dll_GetLastConnectedKEVO(&address), 0);
  EXPECT_EQ(std::string(buffer, 13), std::string(12, '\0') + "x");
  // Other references may be null too.
  EXPORT(Dll_OpenDataBase);
  EXPORT(Dll_SendOrder);
  EXPORT(Dll_Receive);
  EXPECT_EQ(Dll_OpenDataBase(nullptr), 0);
  // Unlike the null reference above, this is a valid reference to a null text, and it is refused
  // too.
  char* null = nullptr;
  EXPECT_EQ(Dll_SendOrder(&null), 0);
  EXPECT_EQ(Dll_Receive(nullptr, 1), 0);
}

TEST_F(Exports, TheWholeCallingOrder) {
  EXPORT(Dll_OpenSerial);
  EXPORT(Dll_InitPort);
  EXPORT(Dll_ReqSysInfo);
  EXPORT(Dll_SetDateClock);
  EXPORT(Dll_SetRadioState);
  EXPORT(Dll_SetBlueToothState);
  EXPORT(Dll_EnabledVisibleMode);
  EXPORT(Dll_DisabledVisibleMode);
  EXPORT(Dll_EraseDB);
  EXPORT(Dll_OpenDataBase);
  EXPORT(Dll_SendDataBase);
  EXPORT(Dll_GetMenuLayer);
  EXPORT(Dll_SendMenuLayer);
  EXPORT(Dll_SendOrder);
  EXPORT(Dll_SendEmptyTbl);
  EXPORT(Dll_SendTblList);
  EXPORT(Dll_FeedBackForMoveTbl);
  EXPORT(Dll_FeedBackForRound);
  EXPORT(Dll_SizeOfRxData);
  EXPORT(Dll_GetLastConnectedKEVO);
  EXPORT(Dll_StartEJDump);
  EXPORT(Dll_GetEJData);
  EXPORT(Dll_EJDownLoadOk);
  EXPORT(Dll_MemoryDump);
  EXPORT(Dll_Send);
  EXPORT(Dll_Receive);
  EXPORT(Dll_CheckDataIn);
  EXPORT(Dll_CleanDataIn);
  EXPORT(Dll_CloseSerial);

  ASSERT_EQ(Dll_OpenSerial(1), 1);
  EXPECT_EQ(lastFrame().command(), 128);
  EXPECT_EQ(Dll_InitPort(38400, 0, 8, 1), 1);
  EXPECT_EQ(Dll_InitPort(38400, 0, 8, 4), 0);

  char info[40];
  char* infoAddress = info;
  const int32_t infoLength = Dll_ReqSysInfo(&infoAddress);
  EXPECT_EQ(std::string(info, static_cast<size_t>(infoLength)), "b001BC5800AFF|aKEVOAP|r05.02|c0|dK|.|");

  EXPECT_EQ(Dll_SetDateClock(31, 12, 9, 23, 5), 1);
  EXPECT_EQ(lastFrame().command(), 135);
  // Only the low byte is sent: 0x101 arrives as 1, and 0x102 below as 2.
  EXPECT_EQ(Dll_SetRadioState(0x101), 1);
  EXPECT_EQ(lastFrame().value(), 1u);
  EXPECT_EQ(Dll_SetBlueToothState(0x102), 1);
  EXPECT_EQ(lastFrame().command(), 137);
  EXPECT_EQ(lastFrame().value(), 2u);
  EXPECT_EQ(Dll_EnabledVisibleMode(), 1);
  EXPECT_EQ(Dll_DisabledVisibleMode(), 1);
  // The first number is cut to its low 16 bits, 0x10001 becoming 1, and the second fills the upper
  // half, giving 0x00020001.
  EXPECT_EQ(Dll_EraseDB(0x10001, 2), 1);
  EXPECT_EQ(lastFrame().value(), 0x00020001u);

  // The menu download.
  env.writeFile("drive_c/PX/MENU.TXT",
                "D1|Bebidas;D2|Postres;P10|Agua|1|1,50|0|0|0|0|0;I11|Menu|2|P10|C1;C1|Hielo|0,20|1;Y1|QN|1|1,1|1;:");
  // A writable array is used because the export wants the address of a non-const char pointer. The
  // C: path leads to the file written under drive_c above.
  char menuName[] = "C:\\PX\\MENU.TXT";
  char* menuAddress = menuName;
  ASSERT_EQ(Dll_OpenDataBase(&menuAddress), 1);
  ap.clearFrames();
  int32_t progress = 0;
  // Each call sends a part and returns the progress, with 0 for failure and 100 for the end. The
  // bound of 20 keeps a transfer that never finishes from hanging the test.
  for (int call = 0; call < 20 && progress != 100; ++call) {
    progress = Dll_SendDataBase();
    ASSERT_NE(progress, 0);
  }
  EXPECT_EQ(progress, 100);
  std::vector<SimFrame> frames = ap.frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().value(), 0u);  // the packet that completes the transfer
  for (const SimFrame& f : frames) EXPECT_TRUE(f.command() == 129 && f.crcOk);

  env.writeFile("drive_c/PX/CAPA.DAT", std::string(77 * 532, 'c'));
  char layerName[] = "C:\\PX\\CAPA.DAT";
  char* layerAddress = layerName;
  ASSERT_EQ(Dll_GetMenuLayer(&layerAddress), 1);
  ap.clearFrames();
  // The file is 77 blocks of 532 bytes and 77 frames are expected after 11 calls, an average of
  // seven frames a call.
  for (int call = 0; call < 11; ++call) progress = Dll_SendMenuLayer();
  EXPECT_EQ(progress, 100);
  EXPECT_EQ(ap.frames().size(), 77u);

  // A table request answered with an order.
  ap.clearFrames();
  // The top byte and the low part of the value come back as separate fields: 3 after O and 12
  // after T.
  ap.send(fromTerminal(0x803, 0x03000000 | 12));
  std::string text;
  EXPECT_EQ(nextMessage(&text), 'V');
  EXPECT_EQ(text, "B|0|A|001BC5800AFF|O|3|T|12|.|");
  char digits[12];
  char* digitsAddress = digits;
  Dll_GetLastConnectedKEVO(&digitsAddress);
  EXPECT_EQ(std::string(digits, 12), "001BC5800AFF");
  char order[] = "T|12|O|3|P|1|101|2|350|0|0|0|0|0|0|.|";
  char* orderAddress = order;
  EXPECT_EQ(Dll_SendOrder(&orderAddress), 0);
  SimFrame sent = lastFrame();
  EXPECT_EQ(sent.command(), 2);
  EXPECT_EQ(sent.value(), static_cast<uint32_t>('B'));
  EXPECT_EQ(sent.payload.size(), 24u);
  EXPECT_EQ(Dll_SendEmptyTbl(), 0);
  // Waiting for the second frame matters here, since lastFrame would be content with the order
  // sent just before.
  EXPECT_TRUE(eventually([&] { return ap.frames().size() == 2 && ap.frames()[1].value() == 'E'; }));
  char list[] = "T|5|S|1|I|0|.|";
  char* listAddress = list;
  EXPECT_EQ(Dll_SendTblList(&listAddress), 0);
  EXPECT_TRUE(eventually([&] { return ap.frames().size() == 3 && ap.frames()[2].command() == 4; }));

  // A move and its feedback.
  ap.clearFrames();
  // The payload is pairs of bytes, high byte first: 12, 14 and 101. The closing zero pair adds no
  // field to the text.
  ap.send(fromTerminal(0x885, 0, {0, 12, 0, 14, 0, 101, 0, 0}));
  EXPECT_EQ(nextMessage(&text), 'N');
  EXPECT_EQ(text, "B|0|A|001BC5800AFF|O|12|T|14|T|101|.|");
  EXPECT_EQ(Dll_FeedBackForMoveTbl(101), 0);
  EXPECT_EQ(lastFrame().command(), 6);
  EXPECT_EQ(lastFrame().value(), 101u);
  // This number is handed back and nothing is sent: the round feedback below is expected as the
  // second frame, right after the one for 101.
  EXPECT_EQ(Dll_FeedBackForMoveTbl(104), 104);
  EXPECT_EQ(Dll_FeedBackForRound(0), 0);
  EXPECT_TRUE(eventually([&] { return ap.frames().size() == 2 && ap.frames()[1].command() == 21; }));

  // A message read ahead, then handed over.
  ap.send(fromTerminal(0x808, 0x01000000 | 4));
  // 0xFFFF means that no message is waiting, so polling goes on until another size appears. The
  // size call keeps the message, and nextMessage then delivers the same 29 characters.
  int32_t size = 0xFFFF;
  eventually([&] { return (size = Dll_SizeOfRxData(0)) != 0xFFFF; });
  EXPECT_EQ(size, 29);
  EXPECT_EQ(nextMessage(&text), 'R');
  EXPECT_EQ(text.size(), 29u);

  // The journal and the dump.
  ap.setJournal({{50, std::vector<uint8_t>(528, 'J')}, {100, std::vector<uint8_t>(528, 'K')}});
  EXPECT_EQ(Dll_StartEJDump("C:\\PX\\EJ.DAT"), 1);
  // A single call fetches both journal blocks, and the file must hold them in order, 528 bytes
  // each.
  EXPECT_EQ(Dll_GetEJData(), 100);
  EXPECT_EQ(Dll_EJDownLoadOk(), 1);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.driveC() / "PX" / "EJ.DAT"),
            std::string(528, 'J') + std::string(528, 'K'));
  ap.setDumpBlocks([](uint32_t) { return std::vector<uint8_t>(); });
  progress = Dll_MemoryDump("C:\\PX\\DUMP.TXT");
  // The dump advances a step per call until it reports 100; the bound ends the loop if it never
  // does.
  for (int call = 0; call < 50 && progress != 100; ++call) progress = Dll_MemoryDump("");
  EXPECT_EQ(progress, 100);
  const std::string report = testsupport::TestEnvironment::readFile(env.driveC() / "PX" / "DUMP.TXT");
  // Position 0 means that the report starts with this heading, not merely that it contains it.
  EXPECT_EQ(report.find("\r\n*************** Modifier ***********\r\n"), 0u);

  // Raw bytes both ways.
  ap.clearFrames();
  uint8_t raw[] = {'r', 'a', 'w'};
  uint8_t* rawAddress = raw;
  EXPECT_EQ(Dll_Send(&rawAddress, 3), 1);
  EXPECT_TRUE(eventually([&] { return ap.rawBytes().size() == 3; }));
  ap.sendRaw(std::vector<uint8_t>(9, 'x'));
  EXPECT_TRUE(eventually([&] { return Dll_CheckDataIn() == 9; }));
  uint8_t in[10] = {};
  uint8_t* inAddress = in;
  // Receiving is all or nothing: asking for 10 with 9 waiting gives 0 and takes none, as the
  // unchanged count shows, and asking for exactly 9 then succeeds.
  EXPECT_EQ(Dll_Receive(&inAddress, 10), 0);
  EXPECT_EQ(Dll_CheckDataIn(), 9);
  EXPECT_EQ(Dll_Receive(&inAddress, 9), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 9), std::string(9, 'x'));
  ap.sendRaw({1, 2});
  // Waits for both bytes before cleaning, otherwise a late one could arrive afterwards and spoil
  // the zero count.
  EXPECT_TRUE(eventually([&] { return Dll_CheckDataIn() == 2; }));
  EXPECT_EQ(Dll_CleanDataIn(), 1);
  EXPECT_EQ(Dll_CheckDataIn(), 0);

  EXPECT_EQ(Dll_CloseSerial(), 1);
  EXPECT_EQ(Dll_CloseSerial(), 0);
}

// After each failed opening, a close that gives 0 shows that no port was left open. The successful
// opening at the end shows that the earlier failures do not block a later one.
TEST_F(Exports, FailingAccessPointLeavesThePortClosed) {
  EXPORT(Dll_OpenSerial);
  EXPORT(Dll_CloseSerial);
  ap.setSilent(true);
  EXPECT_EQ(Dll_OpenSerial(1), 0);
  EXPECT_EQ(Dll_CloseSerial(), 0);
  ap.setSilent(false);
  ap.setSysInfo("KEVOAP", kTerminal, 5, 2, 'K', 3);
  EXPECT_EQ(Dll_OpenSerial(1), -1);
  EXPECT_EQ(Dll_CloseSerial(), 0);
  ap.answer(128, [](const SimFrame&) { return std::vector<SimReply>{SimReply{21, 0, {}}}; });
  EXPECT_EQ(Dll_OpenSerial(1), 0);  // a refusal carries no system information
  EXPECT_EQ(Dll_CloseSerial(), 0);
  EXPECT_EQ(Dll_OpenSerial(4), 0);  // no such port
  // Restores the simulator's standard reply to command 128, replaced above by the refusal, so that
  // the final opening can succeed.
  ap.answer(128, [&](const SimFrame& frame) { return ap.defaultAnswer(frame); });
  ap.setSysInfo("KEVOAP", kTerminal, 5, 2, 'K', 0);
  EXPECT_EQ(Dll_OpenSerial(1), 1);
  EXPECT_EQ(Dll_OpenSerial(1), 0);  // already open
  EXPECT_EQ(Dll_CloseSerial(), 1);
}

// A process that returns from main with the library still loaded ends
// cleanly: the library's detach at exit closes a port left open and finds its
// channel still there.
TEST_F(Exports, AProcessEndingWithTheLibraryLoadedExitsCleanly) {
  const char* bin = std::getenv("TW_BIN_DIR");
  const std::string probe = std::string(bin ? bin : ".") + "/handlink_exit_probe";
  for (const char* mode : {"load", "open-close", "open"}) {
    SCOPED_TRACE(mode);
    // posix_spawn takes pointers to non-const characters, hence the casts; the list must end with
    // null.
    char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode), nullptr};
    pid_t child = 0;
    // The environment is passed on because the probe reads TW_BIN_DIR from it to find the library.
    ASSERT_EQ(posix_spawn(&child, probe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash during the library's end at exit shows up as a signal, not as an exit status.
    // Otherwise the status names the step that failed: 3 for loading, 4 for opening, 5 for
    // closing.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}

}  // namespace
}  // namespace handlink
