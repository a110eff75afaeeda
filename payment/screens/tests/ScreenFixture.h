#pragma once
// What the cash-box window tests share: the machine on loopback with the
// data model loaded, a window shown modally while the test drives it, the
// message boxes answered and kept, and the host frames of one command.
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "payment/tests/MachineFixture.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Window.h"

namespace lumo::testing {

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
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer shown;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
      if (!window.shownModal()) return;
      if (!shown.isValid()) shown.start();
      if (!window.isActiveWindow() && shown.elapsed() < 5000) return;
      poll.stop();
      drive();
      if (window.isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        window.hide();
      }
    });
    poll.start();
    window.showModal();
  }

  // The frames of `code` that reached the stand-in, as their fields after
  // the code.
  std::vector<std::vector<std::string>> sent(int code) const {
    std::vector<std::vector<std::string>> frames;
    for (const auto& frame : server.received())
      if (frame.code == code) frames.emplace_back(frame.fields.begin() + 1, frame.fields.end());
    return frames;
  }
};

}  // namespace lumo::testing
