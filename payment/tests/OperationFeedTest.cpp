// The record of the machine's operations as the real client feeds it, the
// frames pushed by the stand-in as a controller sends them: a charge of ours
// whose number no event told yet, and another till's sale on the machine
// after it, of the same amount, so that only where each event stands in
// what the client read tells them apart.
#include <gtest/gtest.h>

#include <string>

#include "payment/tests/MachineFixture.h"

namespace lumo {
namespace {

using Whose = MachineOperations::Whose;

struct OperationFeedRoad : testing::Machine {
  void SetUp() override {
    Machine::SetUp();
    start();
  }

  // A fresh link's first operation: our charge of 12,50, begun as its
  // start was accepted, nothing in yet.
  void beginACharge() {
    dg.operations.linkOpened(warden.State());
    dg.operations.began(MachineOperations::Kind::Takes, warden.eventsRead());
  }

  // The bytes pushed in one write, and all of it raised.
  void receive(const std::string& bytes) {
    const std::uint64_t before = warden.eventsRead();
    ASSERT_TRUE(server.push(bytes));
    ASSERT_TRUE(server.waitUntil([&] { return warden.eventsRead() > before && !warden.eventsQueued(); }))
        << "nothing of it was raised";
  }
};

// Another till's sale (number 9) follows our charge's end on one write. The
// charge's end frame is one the client cannot decode (its own end numbered 0
// comes at once, ahead of the rest it read), or the machine's end comes
// late, behind the rest it left. Neither the other sale's coin nor its
// change is our charge's; what the client read before the frame it could
// not decode is, and so is the late end.
TEST_F(OperationFeedRoad, AnotherTillsSaleAfterAChargeWithNoNumberYetIsNotItsOwn) {
  const std::string otherSale = "$106|2#$107|200|1250|9#$108|50|1250|9#";
  const struct {
    const char* name;
    std::string before;  // our charge's own, read before its end
    std::string end;
    std::uint8_t number;  // the charge's, as the record learns it
    std::int32_t balance;
    std::string lateEnd;
  } rows[] = {
      {"its end frame undecoded", "$106|1#", "$100|0|Fin|zz|1250|1|4#", 0, 0, ""},
      {"its end frame undecoded, its coin read before it", "$107|100|1250|4#$106|1#", "$100|0|Fin|zz|1250|1|4#", 4, 100,
       ""},
      {"its end late, behind its rest", "$106|1#", "", 4, 0, "$100|0|Fin|0|1250|1|4#"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    beginACharge();
    receive(row.before + row.end + otherSale);
    EXPECT_EQ(dg.operations.whose(9), Whose::Other) << "another till's sale taken for our charge's";
    ASSERT_NE(dg.operations.current(), nullptr);
    EXPECT_EQ(dg.operations.current()->balance(), row.balance);
    if (!row.lateEnd.empty()) {
      receive(row.lateEnd);
      EXPECT_TRUE(dg.operations.current()->endHeard);
    }
    EXPECT_EQ(dg.operations.current()->number, row.number);
    EXPECT_FALSE(dg.operations.open());
  }
}

}  // namespace
}  // namespace lumo
