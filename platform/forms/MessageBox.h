#pragma once
// The message box (MsgBox). Headless runs answer boxes from a script: an
// answerer, when installed, is asked instead of showing a window. The test
// main installs one that fails the test for a box nobody expected.
#include <functional>
#include <string>
#include <string_view>

namespace platform::forms {

// Button layouts and pictures, added together as in MsgBox.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

// Results.
enum MsgBoxResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

struct MessageBoxRequest {
  std::string prompt;
  int style = vbOKOnly;
  std::string title;  // empty: the program's name
};

int msgBox(std::string_view prompt, int style = vbOKOnly, std::string_view title = {});

using Answerer = std::function<int(const MessageBoxRequest&)>;
// Installs the answerer; an empty function shows real windows again.
// Returns the previous one so a test can restore it.
Answerer setAnswerer(Answerer answerer);

}  // namespace platform::forms
