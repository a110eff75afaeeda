#pragma once
// What the payment screen tests share.
//
// - ScreenMachine: the machine on loopback (the small machine unless told
//   otherwise), every message box answered Aceptar and its text kept, a
//   window shown modally while a test drives it (whileShown), and the frames
//   that reached the stand-in (sent).
// - MoneyMachine: for the money windows, the data model loaded as the
//   payment object leaves it (its colours, the refund window and the bezel
//   notice registered) on the euro machine; their boxes are answered in
//   turn by BoxAnswers.
// - runRoad: a road through a window, the steps a person and the machine
//   take while its modal show runs (testsupport::Play); the show must end
//   with every step taken.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "payment/screens/Devolver.h"
#include "payment/screens/OperationWindow.h"
#include "payment/tests/MachineFixture.h"
#include "payment/windows/FrmBezel.h"
#include "payment/windows/ModIntegra.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Window.h"
#include "testsupport/Play.h"

namespace lumo::testing {

using testsupport::Step;

inline void runRoad(platform::forms::Window& window, std::vector<Step> steps) {
  const testsupport::Play play(std::move(steps), [&window] {
    // A sub-window over it would keep its show going.
    TancaFinestres();
    window.hide();
  });
  window.showModal();
  EXPECT_TRUE(play.done()) << "the window closed before the road's end, at step " << play.taken();
}

struct ScreenMachine : Machine {
  explicit ScreenMachine(const standins::controller::MachineConfig& config = smallMachine()) : Machine(config) {}

  std::vector<std::string> boxes;  // the texts of the boxes shown, in order
  platform::forms::Answerer previousAnswerer;

  void SetUp() override {
    Machine::SetUp();
    previousAnswerer = platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      return int(platform::forms::vbOK);
    });
  }
  void TearDown() override {
    platform::forms::setAnswerer(previousAnswerer);
    Machine::TearDown();
  }

  // Shows `window` modally and runs `drive` inside the show, once the load
  // step is over (its machine calls pump events while they wait) and the
  // window is active, so that keys reach its focused field (a loaded
  // machine activates it late); returns once the window has hidden itself
  // (the test hides it when `drive` leaves it open, failing).
  void whileShown(platform::forms::Window& window, const std::function<void()>& drive) {
    QElapsedTimer shown;
    runRoad(window, {{[&] {
                        if (!window.shownModal()) return false;
                        if (!shown.isValid()) shown.start();
                        return window.isActiveWindow() || shown.elapsed() >= 5000;
                      },
                      [&] {
                        drive();
                        if (window.isVisible()) {
                          ADD_FAILURE() << "the window stayed open";
                          window.hide();
                        }
                      }}});
  }

  // The frames of `code` that reached the stand-in, as their fields after
  // the code.
  std::vector<std::vector<std::string>> sent(int code) const {
    std::vector<std::vector<std::string>> frames;
    for (const auto& frame : server.received())
      if (frame.code == code) frames.emplace_back(frame.fields.begin() + 1, frame.fields.end());
    return frames;
  }
  // Whether a frame with this body (between "$" and "#") reached it.
  bool sent(const std::string& body) const {
    for (const auto& frame : server.received())
      if (frame.body == body) return true;
    return false;
  }
};

struct MoneyMachine : ScreenMachine {
  explicit MoneyMachine(const standins::controller::MachineConfig& config = standins::controller::MachineConfig::euro())
      : ScreenMachine(config) {}

  void SetUp() override {
    ScreenMachine::SetUp();
    // The pictures are drawn over the colours the payment object gives.
    dg.BGColor = 0x303030;
    dg.InvColor = 0xFFFFFF;
    beforeLoad();
    startAndLoad();
    setDevolverFactory(makeDevolver);
    setBezelNotice({FrmBezel::showShared, FrmBezel::unloadShared});
  }
  void TearDown() override {
    setDevolverFactory({});
    setBezelNotice({});
    server.machine().setPieceInterval(0);
    // Their boxes are answered by BoxAnswers: none may come unasked.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ScreenMachine::TearDown();
  }
  // The machine's own set-up before the data model reads it.
  virtual void beforeLoad() {}
};

// Answers the message boxes in turn and keeps their texts. `beforeAnswer`,
// when set, runs while the box is up (it may pump events, as a person
// takes their time), before the box's answer.
struct BoxAnswers {
  std::deque<int> answers;
  std::vector<std::string> shown;
  std::function<void(const std::string& prompt)> beforeAnswer;
  platform::forms::Answerer previous;

  explicit BoxAnswers(std::deque<int> given) : answers(std::move(given)) {
    previous = platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
      shown.push_back(box.prompt);
      if (beforeAnswer) beforeAnswer(box.prompt);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << box.prompt;
        return int(platform::forms::vbCancel);
      }
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  ~BoxAnswers() { platform::forms::setAnswerer(previous); }
};

}  // namespace lumo::testing
