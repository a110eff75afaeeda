#pragma once
// The manager connected to the board stand-in.
#include "ctrlmanager/tests/app/ManagerFixture.h"
#include "standins/controller/ControllerServer.h"
#include "wire/Codes.h"

namespace ctrlmanager::testing {

class BoardTest : public ManagerTest {
 protected:
  // Before connect(): what the board holds.
  standins::controller::MachineConfig config = standins::controller::MachineConfig::euro();
  std::unique_ptr<standins::controller::ControllerServer> board;

  // Starts the board and connects; true once the log list has arrived.
  bool connect() {
    if (window->Connected) window->cmdConnect->click();
    board = std::make_unique<standins::controller::ControllerServer>(config);
    if (!board->listen()) return false;
    aimAt(board->hostPort(), board->seed());
    window->cmdConnect->click();
    return board->waitForCommand(wire::C_GETLOGFILES) && pumpUntil([this] { return sent(84) == 1; }) && settleReplies();
  }

  // Lets the replies to what was sent arrive.
  bool settleReplies() {
    settle(50);
    return true;
  }

  // Frames of `code` the board got since the handshake.
  int sent(int code) const {
    int count = 0;
    for (const auto& frame : board->received()) count += frame.code == code;
    return count;
  }
  // The body of the last frame of `code`, empty when none came.
  std::string last(int code) const {
    for (auto it = board->received().rbegin(); it != board->received().rend(); ++it)
      if (it->code == code) return it->body;
    return {};
  }
  std::vector<std::string> bodies() const {
    std::vector<std::string> all;
    for (const auto& frame : board->received()) all.push_back(frame.body);
    return all;
  }
};

}  // namespace ctrlmanager::testing
