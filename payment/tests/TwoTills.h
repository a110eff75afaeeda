#pragma once
// Two tills on one machine, each with a link of its own: till B is the
// payment object, till A a client the test drives. The machine serves one
// operation at a time, and every link hears every operation's events. The
// time of the client and of the machine runs only as the test moves it.
#include <algorithm>
#include <functional>
#include <vector>

#include "cashclient/TWarden.h"
#include "payment/tests/TillFixture.h"

namespace lumo::testing {

struct TwoTills : ClockedTill {
  tw::TWarden a;
  int aNumber = -1;  // the machine's number of A's last operation
  struct End {
    std::int32_t error;
    std::uint8_t operation;
  };
  std::vector<End> raised;  // the ends B's client has raised

  bool raisedAnEnd(const std::function<bool(const End&)>& which) const {
    return std::any_of(raised.begin(), raised.end(), which);
  }

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    for (const auto& d : server.machine().denominations()) setLevel(d.value, 0, d.coin);
    connect();
    till->model().setTiempoAbort(0);
    ASSERT_TRUE(a.Connect("127.0.0.1", server.hostPort(), server.officePort(), tw::HostMachine, kSeed))
        << a.ErrorDescription();
    ASSERT_TRUE(a.StartUp(0)) << a.ErrorDescription();
    // The test hears B's client after B's object and windows do.
    QObject::connect(&till->machine(), &tw::TWarden::Disabled,
                     [this](std::int32_t ErrorCode, const std::string&, std::int32_t, std::int32_t, std::uint8_t,
                            std::uint8_t Operation) {
                       raised.push_back({ErrorCode, Operation});
                     });
  }
};

}  // namespace lumo::testing
