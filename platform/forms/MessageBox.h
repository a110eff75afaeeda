#pragma once
// The message box (MsgBox). Boxes are answered without a window in two ways:
// - in-process, by an answerer (`setAnswerer`): the test main installs one
//   that fails the test for a box nobody expected;
// - from outside, for a program run unattended (scripts, end-to-end tests of
//   a program started as a child process): the environment variable
//   TW_MESSAGEBOX_ANSWERS names a file of answers, one per line, taken in
//   order: a button word (OK, Cancel, Abort, Retry, Ignore, Yes, No, in any
//   case) or its result number 1 to 7. Blank lines are skipped. Each box is
//   written to standard error as one line,
//     msgbox: title="KOTPRINT" text="Impresora ... papel" answer=Retry
//   (line breaks in the text as \r and \n). When the answers run out, or an
//   answer is not a button of its box or not an answer at all, the program
//   writes what happened to standard error and ends at once with exit status
//   kUnansweredExitStatus instead of waiting for a person.
// - by nobody, in a program whose windows nobody sees (no display, see
//   ProgramStart.h) and that has no answers file: the box's title and text
//   go to standard error as "title: text", and the box takes its
//   default button (the one of vbDefaultButton2 or 3, else the first), as a
//   person pressing Enter would. Such a box never waits.
// An installed answerer is asked before the file, the file before nobody.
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

inline constexpr int kUnansweredExitStatus = 3;

// Who answers the boxes of this program now, in the order above.
enum class BoxAnswerer { Answerer, AnswersFile, DefaultButton, Person };
BoxAnswerer boxAnswerer();

using Answerer = std::function<int(const MessageBoxRequest&)>;
// Installs the answerer; an empty function shows real windows again.
// Returns the previous one so a test can restore it.
Answerer setAnswerer(Answerer answerer);

}  // namespace platform::forms
