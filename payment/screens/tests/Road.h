#pragma once
// What the money window tests share: the machine on loopback with the data
// model loaded as the payment object leaves it (its colours, the refund
// window and the bezel notice registered), and a road through a window:
// the steps a person and the machine take while the window's modal show
// runs. Each step waits for its condition, then acts; the show must end with
// every step taken.
#include <gtest/gtest.h>

#include <QTimer>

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

namespace lumo::testing {

struct MoneyMachine : Machine {
  using Machine::Machine;

  void SetUp() override {
    Machine::SetUp();
    // The pictures are drawn over the colours the payment object gives.
    dg.BGColor = 0x303030;
    dg.InvColor = 0xFFFFFF;
    beforeLoad();
    startAndLoad();
    setDevolverFactory(makeDevolver);
    setBezelNotice({FrmBezel::Mostra, FrmBezel::Descarrega});
  }
  void TearDown() override {
    setDevolverFactory({});
    setBezelNotice({});
    server.machine().setPieceInterval(0);
    Machine::TearDown();
  }
  // The machine's own set-up before the data model reads it.
  virtual void beforeLoad() {}

  // Whether a frame with this body (between "$" and "#"), or of this code,
  // reached the stand-in.
  bool sent(const std::string& body) const {
    for (const auto& frame : server.received())
      if (frame.body == body) return true;
    return false;
  }
  bool sentCode(int code) const {
    for (const auto& frame : server.received())
      if (frame.code == code) return true;
    return false;
  }
};

struct Step {
  std::function<bool()> when;  // empty: at once
  std::function<void()> act;
};

inline void runRoad(platform::forms::Window& window, std::vector<Step> steps, int timeoutMs = 15000) {
  std::size_t next = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    while (next < steps.size() && (!steps[next].when || steps[next].when())) {
      const auto act = steps[next++].act;
      if (act) act();
    }
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the window was still open after " << timeoutMs << " ms, at step " << next;
    // A sub-window over it would keep its show going.
    TancaFinestres();
    window.hide();
  });
  poll.start();
  guard.start(timeoutMs);
  window.showModal();
  EXPECT_EQ(next, steps.size()) << "the window closed before the road's end";
}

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
