/*
 * Feeds raw protocol text to the decoder through arrive and checks what it leaves behind: reply
 * records, command slots, the decoder state, the event queue, raised events and what was sent
 * through the host. Frames start with $, separate fields with | and end with #. Replies go to a
 * record and a slot chosen by code, while events are either raised during reading or queued until
 * DespatxarEvents runs. Decoding failures come out as Disabled events with code 50. Several tests
 * send successive arrivals to the same decoder, so the order of their steps matters.
 */
#include "cashclient/tests/DecoderFixture.h"

#include "wire/Codes.h"

using namespace tw;
using tw::testing::DecoderTest;
using tw::testing::RecordingRaiser;

namespace {

// Each cell has a recognisable old value, so a test can tell a cell the reply left alone (still
// 11, 12 or "s1") from one it cleared or filled.
const RespostaComanda kStale{7, "old", 11, 12, 13, 14, "s1", "s2", "s3"};

}  // namespace

// A reply fills its record and, only while its command waits, its slot.
TEST_F(DecoderTest, RepliesFillRecordAndSlot) {
  struct Case {
    std::string frame;
    int code;
    bool waiting;
    std::uint8_t slot;
    std::int32_t errorCode;
    std::string errorText;
    std::int32_t lRes1, lRes2;
    std::string sRes1;
  };
  // In "$24|2|12|7#" the 2 is not 1, so 12 is read as the error code and 7 as its text, and lRes1
  // and lRes2 stay at 11 and 12. With a 1 in front, the same two fields land in lRes1 and lRes2.
  // The 82 and 39 replies keep their whole body in sRes1 instead of being split into cells.
  const Case cases[] = {
      {"$9|1#", 9, true, Correcta, 0, "", 11, 12, "s1"},
      {"$9|0|5|X#", 9, true, Fallida, 5, "X", 11, 12, "s1"},
      {"$9|1#", 9, false, Lliure, 0, "", 11, 12, "s1"},
      {"$9|3#", 9, true, 3, 0, "", 11, 12, "s1"},  // any non-zero result is success; the slot takes it
      {"$74|1|ABC#", 74, true, Correcta, 0, "", 11, 12, "ABC"},
      // One text: only "1" is success; the failure's error fields come from f2 and f3,
      // while the slot still takes the number of f1.
      {"$74|01|ABC|X#", 74, true, 1, 0, "X", 11, 12, "s1"},
      {"$16|1|250#", 16, true, Correcta, 0, "", 250, 12, "s1"},
      {"$16|1|2.5#", 16, true, Correcta, 0, "", 2, 12, "s1"},
      {"$24|1|12|7#", 24, true, Correcta, 0, "", 12, 7, "s1"},
      {"$24|2|12|7#", 24, true, 2, 12, "7", 11, 12, "s1"},  // not "= 1": a failure
      {"$76|1|-3|EUR|500#", 76, true, Correcta, 0, "", -3, 12, "EUR"},
      {"$82|1|host|1#", 82, true, Correcta, 0, "", 11, 12, "82|1|host|1"},
      {"$39|1|10|500#", 39, true, Correcta, 0, "", 11, 12, "39|1|10|500"},
  };
  for (const auto& c : cases) {
    // Refilled for each case because codes repeat, and a value left by the previous row would hide
    // a cell that was not written.
    st.RespostaComanda[c.code] = kStale;
    st.EstatComanda[c.code] = c.waiting ? Esperant : Lliure;
    arrive(c.frame);
    const auto& r = st.RespostaComanda[c.code];
    EXPECT_EQ(st.EstatComanda[c.code], c.slot) << c.frame;
    EXPECT_EQ(r.ErrorCode, c.errorCode) << c.frame;
    EXPECT_EQ(r.ErrorText, c.errorText) << c.frame;
    EXPECT_EQ(r.lRes1, c.lRes1) << c.frame;
    EXPECT_EQ(r.lRes2, c.lRes2) << c.frame;
    EXPECT_EQ(r.sRes1, c.sRes1) << c.frame;
  }
  EXPECT_TRUE(raiser.raised.empty());
}

// A frame that fails to decode is abandoned where it failed and reported at
// once; the frames after it are still read.
TEST_F(DecoderTest, DecodingFailuresRaiseDisabledAndReadingGoesOn) {
  // The fifth value of the expected reports is this 4. The frame that changes the state to 3 comes
  // last, so the reports before it still carry 4.
  st.State = 4;
  st.EstatComanda[16] = Esperant;
  st.EstatComanda[24] = Esperant;
  st.RespostaComanda[24] = kStale;
  st.EstatComanda[9] = Esperant;
  // The failures differ in kind: field 2 is no number, field 3 is missing after field 2 was
  // already stored as 5, the error text is missing, and 300 is refused for the slot.
  arrive("$16|1|abc#$24|1|5#$9|0|5#$9|300#$106|3#");
  // ASSERT stops the test here if reports are missing, so the indexing below stays within the
  // vector.
  ASSERT_EQ(raiser.raised.size(), 4u);
  EXPECT_EQ(raiser.raised[0], "Disabled(50,Campo 2 no válido[DLL]16|1|abc,0,0,4,0)");
  EXPECT_EQ(raiser.raised[1], "Disabled(50,Falta el campo 3[DLL]24|1|5,0,0,4,0)");
  EXPECT_EQ(raiser.raised[2], "Disabled(50,Falta el campo 3[DLL]9|0|5,0,0,4,0)");
  EXPECT_EQ(raiser.raised[3], "Disabled(50,Campo 1 no válido[DLL]9|300,0,0,4,0)");
  EXPECT_EQ(st.EstatComanda[16], Esperant) << "the waiting command runs into its time-out";
  EXPECT_EQ(st.EstatComanda[24], Esperant);
  EXPECT_EQ(st.RespostaComanda[24].lRes1, 5) << "cells filled before the failure stay";
  EXPECT_EQ(st.RespostaComanda[24].ErrorCode, 7) << "error fields keep their old values";
  EXPECT_EQ(st.RespostaComanda[9].ErrorCode, 0) << "success cleared the record before the slot failed";
  EXPECT_EQ(st.EstatComanda[9], Esperant);
  EXPECT_EQ(st.State, 3) << "the frame after the failures was read";
}

TEST_F(DecoderTest, TakingFrames) {
  st.EstatComanda[9] = Esperant;
  // The text before the first # has no $ and is dropped. The good frame behind it stays in the
  // buffer until something else arrives, even an empty text.
  arrive("xx#$9|1#");
  EXPECT_EQ(st.EstatComanda[9], Esperant) << "a dropped text ends reading for this arrival";
  arrive("");
  EXPECT_EQ(st.EstatComanda[9], Correcta) << "the next arrival reads what waited";

  st.EstatComanda[10] = Esperant;
  // Without its # the frame is incomplete and is kept, to be joined with the next arrival.
  arrive("$10|1");
  EXPECT_EQ(st.EstatComanda[10], Esperant);
  arrive("#");
  EXPECT_EQ(st.EstatComanda[10], Correcta);

  // Codes that are no number, no integer or no code of the protocol are skipped.
  st.EstatComanda[5] = Esperant;
  // 5.5 must not be cut down to 5, which is why slot 5 is the one left waiting. Skipped codes do
  // not end the reading as the dropped text did: the buffer is empty after this single arrival.
  arrive("$5.5|1#$abc|1#$999|1#$|1#$-3#$20|1#");
  EXPECT_EQ(st.EstatComanda[5], Esperant);
  EXPECT_TRUE(raiser.raised.empty());
  EXPECT_TRUE(host.buffer.empty());
}

TEST_F(DecoderTest, Handshake) {
  // The answer is the received number plus this seed: 1000 + 99999 = 100999. With 2147400000 the
  // sum is 2147499999, above the 32-bit maximum of 2147483647, so a report is raised instead.
  st.SecuritySeed = 99999;
  arrive("$57|1000#");
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], "$57|100999#");

  arrive("$57|2147400000#");
  EXPECT_EQ(host.sent.size(), 1u) << "an overflowing answer is not sent";
  ASSERT_EQ(raiser.raised.size(), 1u);
  EXPECT_EQ(raiser.raised[0].rfind("Disabled(50,", 0), 0u);

  // The version arrives as code 58 but completes slot 47. Only 5 is accepted; 4 and 6 each fail
  // the slot and close the connection, which makes the two closes counted below.
  st.EstatComanda[47] = Esperant;
  arrive("$58|5#");
  EXPECT_EQ(st.EstatComanda[47], Correcta);
  EXPECT_EQ(host.closes, 0);
  for (const char* version : {"$58|4#", "$58|6#"}) {
    st.EstatComanda[47] = Esperant;
    arrive(version);
    EXPECT_EQ(st.EstatComanda[47], Fallida) << version;
  }
  EXPECT_EQ(host.closes, 2);

  arrive("$59|errstr#");
  EXPECT_FALSE(st.SocketTancat) << "only the exact refusal text counts";
  arrive("$59|ErrStr#");
  EXPECT_TRUE(st.SocketTancat);
  EXPECT_EQ(host.errors, (std::vector<std::int32_t>{13}));
}

TEST_F(DecoderTest, EventsQueuedOrRaisedAtOnce) {
  // The old state 1 must reappear as the second value of the queued state change, next to the new
  // 3.
  st.State = 1;
  // Codes 107, 106 and 110 are queued while 103, 105 and 111 are raised during reading, so the
  // raised list overtakes events that arrived earlier. The timer is armed once for the three
  // queued events.
  arrive("$107|150|500|3#$106|3#$103|500,1000|20,5#$110|23|Caja casi llena#$105|500|200|300|1#$111#");
  EXPECT_EQ(raiser.raised,
            (std::vector<std::string>{"MaxCoinsWarning(500,1000,20,5)", "ProtectedValueNote(500,200,300,1)",
                                      "PropertiesChangedRemotely()"}));
  EXPECT_EQ(st.State, 3) << "the state changes as soon as its frame is read";
  ASSERT_EQ(st.CuaEvents.size(), 3u);
  EXPECT_EQ(host.arms, 1);
  const auto& value = st.CuaEvents[0];
  EXPECT_EQ(value.Codi, 107);
  EXPECT_EQ(value.lPar1, 150);
  EXPECT_EQ(value.lPar2, 500);
  EXPECT_EQ(value.bPar1, 3);
  const auto& state = st.CuaEvents[1];
  EXPECT_EQ(state.Codi, 106);
  EXPECT_EQ(state.bPar1, 3);
  EXPECT_EQ(state.bPar2, 1);
  EXPECT_EQ(st.CuaEvents[2].lPar1, 23);
  EXPECT_EQ(st.CuaEvents[2].sPar1, "Caja casi llena");

  raiser.raised.clear();
  const std::vector<std::string> queued{"$100|35|Tiempo|10|20|4|2#",
                                        "$102|5,10|0,1#",
                                        "$104|2|100|200|7#",
                                        "$108|1|2|3#",
                                        "$109|4|5|6#",
                                        "$113|1#",
                                        "$114|A12#",
                                        "$115|B34#"};
  // Eight more events join the three already waiting, which gives the 11 checked next.
  for (const auto& frame : queued) arrive(frame);
  ASSERT_EQ(st.CuaEvents.size(), 11u);
  // A second raiser keeps the dispatched events apart from those raised while reading, so the
  // final check can show that none of the eight was raised on arrival.
  RecordingRaiser dispatched;
  const std::int16_t idle = 0;
  DespatxarEvents(st.CuaEvents, idle, dispatched);
  EXPECT_EQ(dispatched.raised,
            (std::vector<std::string>{"ValueIN(150,500,3)", "StateChange(3,1)", "Warning(23,Caja casi llena)",
                                      "Disabled(35,Tiempo,10,20,4,2)", "LowLevel(5,10,0,1)",
                                      "ProcessInterrupted(2,100,200,7)", "ValueOUT(1,2,3)", "ValueToCashBox(4,5,6)",
                                      "NoteHeldInBezel(True)", "BarCodeRead(A12)", "BarCodeStored(B34)"}));
  EXPECT_TRUE(raiser.raised.empty());
}

TEST_F(DecoderTest, PushedSnapshotLoadsTheMirror) {
  st.EstatComanda[66] = Esperant;
  // The fields are matched by position: the first, 10, becomes BCMaxCoins and the second, 500,
  // BCMinValue. The frame also completes slot 66 like a reply.
  arrive("$66|10|500|0|1|3|1|0|30|0|50|100000|2|1|40|200|1|5|0|25|1|12|3#");
  EXPECT_EQ(st.Properties.get(wire::P_BCMaxCoins), 10);
  EXPECT_EQ(st.Properties.get(wire::P_BCMinValue), 500);
  EXPECT_EQ(st.Properties.get(wire::P_CriticalBehavior), 3);
  EXPECT_EQ(st.EstatComanda[66], Correcta);
  EXPECT_TRUE(raiser.raised.empty());
  EXPECT_EQ(host.arms, 0) << "no event, no timer";
}

TEST_F(DecoderTest, FileRequests) {
  std::string file(2500, '\0');
  // The letters repeat every 26 bytes, and 1024 is not a multiple of 26, so a block read from the
  // wrong one of these offsets would not compare equal.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = char('a' + i % 26);
  host.files["C:\\fw\\coin.bin"] = file;

  arrive("$117|0#");
  ASSERT_EQ(host.sent.size(), 1u);
  // The length 2 is given explicitly because a string built from the literal alone would stop at
  // the zero byte.
  EXPECT_EQ(host.sent[0], std::string("z\0", 2)) << "before any file the buffer is one zero byte";

  host.sent.clear();
  arrive("$116|C:\\etc\\shadow#");
  EXPECT_TRUE(host.sent.empty()) << "a file this object does not hand out gets no answer";

  // Opening the file is answered with its length, and each 117 with "z" and up to 1024 bytes from
  // the offset. From 2048 there are 452 left, hence the size of 453; at 2500 nothing is left and
  // only "z" goes out. Offset 2501 lies past the end and raises a report instead.
  arrive("$116|C:\\fw\\coin.bin#$117|0#$117|1024#$117|2048#$117|2500#$117|-1#");
  ASSERT_EQ(host.sent.size(), 6u);
  EXPECT_EQ(host.sent[0], "$80|2500#");
  EXPECT_EQ(host.sent[1], "z" + file.substr(0, 1024));
  EXPECT_EQ(host.sent[2], "z" + file.substr(1024, 1024));
  EXPECT_EQ(host.sent[3].size(), 453u);
  EXPECT_EQ(host.sent[3], "z" + file.substr(2048));
  EXPECT_EQ(host.sent[4], "z");
  EXPECT_EQ(host.sent[5], "z") << "no byte before the buffer leaves";

  arrive("$117|2501#");
  EXPECT_EQ(host.sent.size(), 6u);
  ASSERT_EQ(raiser.raised.size(), 1u);
  EXPECT_EQ(raiser.raised[0].rfind("Disabled(50,", 0), 0u);

  // Code 118 puts the buffer back to its single zero byte, as it was before a file was opened.
  arrive("$118#$117|0#");
  EXPECT_EQ(host.sent.back(), std::string("z\0", 2));

  host.isConnected = false;
  arrive("$116|C:\\fw\\coin.bin#$117|0#");
  // The six answers to the file requests and the one after 118 make 7; the two requests made
  // without a connection add none.
  EXPECT_EQ(host.sent.size(), 7u) << "nothing is sent without a connection";
}
