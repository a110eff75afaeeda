/*
 * Shows a message box or answers it without showing one, and returns the vb result of the button.
 * msgBox asks boxAnswerer who answers: an installed handler first, then the answers file, then the
 * default button when nobody sees the windows, and only then a person. The style is a sum of bit
 * fields: 0x0F picks the buttons, 0x70 the icon and 0x300 the default button. The unattended paths
 * use the same button table as the real box, so they can give only answers the box offers, except
 * that a handler's result is returned unchecked.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/basic/Trimmed.h"
#include "platform/forms/ProgramStart.h"

namespace platform::forms {

namespace basic = platform::basic;

namespace {

Answerer& answerer() {
  static Answerer current;
  return current;
}

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int result;
  // As a Spanish Windows names it; the boxes' texts say "pulse Aceptar".
  const char* caption;
};

// The order within each list matters: the default button is an index into it, and the buttons are
// added in this order. An unknown layout gets OK alone.
std::vector<ButtonSpec> buttonsFor(int layout) {
  using B = QMessageBox;
  const ButtonSpec ok{B::Ok, vbOK, "Aceptar"}, cancel{B::Cancel, vbCancel, "Cancelar"},
      abort{B::Abort, vbAbort, "&Anular"}, retry{B::Retry, vbRetry, "&Reintentar"},
      ignore{B::Ignore, vbIgnore, "&Omitir"}, yes{B::Yes, vbYes, "&Sí"}, no{B::No, vbNo, "&No"};
  switch (layout) {
    case vbOKCancel:
      return {ok, cancel};
    case vbAbortRetryIgnore:
      return {abort, retry, ignore};
    case vbYesNoCancel:
      return {yes, no, cancel};
    case vbYesNo:
      return {yes, no};
    case vbRetryCancel:
      return {retry, cancel};
    default:
      return {ok};
  }
}

QMessageBox::Icon iconFor(int picture) {
  switch (picture) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Yields 0 to 3: 0x000 is the first button, 0x100 the second and 0x200 the third.
int defaultButtonIndex(int style) { return (style & 0x300) >> 8; }

// The button that Enter presses: the one the style names, or the first when it names none of the box.
int defaultAnswer(int style) {
  // Style 0x104 has layout 4, Yes and No, and index 1, so the answer is No. Style 0x201 has OK and
  // Cancel but index 2, past the end, so the answer is OK.
  const auto buttons = buttonsFor(style & 0x0F);
  const size_t index = size_t(defaultButtonIndex(style));
  return buttons[index < buttons.size() ? index : 0].result;
}

// Indexed by the result value itself, from vbOK at 1 to vbNo at 7; slot 0 only fills the gap.
constexpr std::array<const char*, 8> kAnswerWords = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

// Accepts a result as a digit or as an English word in any case: "6", "yes" and "YES" all give
// vbYes. The words are not the Spanish captions.
std::optional<int> parseAnswer(std::string word) {
  if (word.size() == 1 && word[0] >= '1' && word[0] <= '7') return word[0] - '0';
  // The unsigned char parameter matters, because tolower is undefined for negative values such as
  // bytes of accented letters.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (int result = vbOK; result <= vbNo; ++result) {
    std::string known = kAnswerWords[size_t(result)];
    std::transform(known.begin(), known.end(), known.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (word == known) return result;
  }
  return std::nullopt;
}

// Keeps a prompt with line breaks on one line of the log. Quotes and backslashes are escaped so
// that the closing quote stays recognisable.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out + '"';
}

// The answers of TW_MESSAGEBOX_ANSWERS, read at the first box.
class AnswerFile {
 public:
  // Both statics are set once, so later changes to the variable or the file have no effect, and
  // the position in the answers is shared by the whole process.
  static AnswerFile* instance() {
    static const char* path = std::getenv("TW_MESSAGEBOX_ANSWERS");
    if (path == nullptr) return nullptr;
    static AnswerFile file(path);
    return &file;
  }

  int answer(const MessageBoxRequest& box, std::string_view title) {
    const std::string shown = "title=" + quoted(title) + " text=" + quoted(box.prompt);
    // A reading error waits until a box needs an answer, so that the message can also show which
    // box that was.
    if (!error_.empty()) fail(shown, error_);
    if (next_ == answers_.size()) fail(shown, "no answer left in " + path_);
    // next_ moves on before the check below, so the message there counts from 1. It counts
    // answers, not lines, since blank lines are not stored.
    const int answer = answers_[next_++];
    const auto buttons = buttonsFor(box.style & 0x0F);
    if (std::none_of(buttons.begin(), buttons.end(), [&](const ButtonSpec& b) { return b.result == answer; }))
      fail(shown, "answer " + std::to_string(next_) + " of " + path_ + " (" + kAnswerWords[size_t(answer)] +
                      ") is not a button of this box");
    std::cerr << "msgbox: " << shown << " answer=" << kAnswerWords[size_t(answer)] << std::endl;
    return answer;
  }

 private:
  // Reads the whole file at once. One bad word makes the first box fail, even when the answers
  // before it are good.
  explicit AnswerFile(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    if (!in) {
      error_ = "cannot read the answers file " + path_;
      return;
    }
    std::string line;
    // The number counts blank lines too, so it matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
      // Trimming the carriage return lets files with Windows line ends work.
      const std::string word(basic::trimmed(line, " \t\r"));
      if (word.empty()) continue;
      const auto answer = parseAnswer(word);
      if (!answer) {
        error_ = path_ + " line " + std::to_string(number) + ": \"" + word + "\" is not an answer";
        return;
      }
      answers_.push_back(*answer);
    }
  }

  // Ends the program: nobody is there to answer, and a script must not wait.
  [[noreturn]] static void fail(const std::string& shown, const std::string& reason) {
    std::cerr << "msgbox: " << shown << " unanswered: " << reason << std::endl;
    // _Exit runs no destructors and need not flush C streams, so their pending output is written
    // out first.
    std::fflush(nullptr);
    std::_Exit(kUnansweredExitStatus);
  }

  std::string path_;
  std::vector<int> answers_;
  size_t next_ = 0;
  std::string error_;
};

}  // namespace

// Asking has a side effect: without a handler, the first call reads the answers file if one is
// named.
BoxAnswerer boxAnswerer() {
  if (answerer()) return BoxAnswerer::Answerer;
  if (AnswerFile::instance()) return BoxAnswerer::AnswersFile;
  if (nobodySeesTheWindows()) return BoxAnswerer::DefaultButton;
  return BoxAnswerer::Person;
}

int msgBox(std::string_view prompt, int style, std::string_view title) {
  // A handler receives the title as passed, even when empty; the other paths use the application
  // name in its place.
  MessageBoxRequest request{std::string(prompt), style, std::string(title)};
  const QString shownTitle =
      title.empty() ? QCoreApplication::applicationName() : QString::fromUtf8(title.data(), qsizetype(title.size()));
  switch (boxAnswerer()) {
    case BoxAnswerer::Answerer:
      return answerer()(request);
    case BoxAnswerer::AnswersFile:
      return AnswerFile::instance()->answer(request, shownTitle.toStdString());
    case BoxAnswerer::DefaultButton:
      // Standard error is the only place this message appears, as no window is opened.
      std::cerr << shownTitle.toStdString() << ": " << prompt << std::endl;
      return defaultAnswer(style);
    case BoxAnswerer::Person:
      break;
  }

  QMessageBox box;
  box.setWindowTitle(shownTitle);
  box.setText(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
  box.setIcon(iconFor(style & 0x70));
  const auto buttons = buttonsFor(style & 0x0F);
  const int defaultIndex = defaultButtonIndex(style);
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Adding by standard button lets the click be traced back to its result below; only the
    // caption is replaced.
    QPushButton* b = box.addButton(buttons[i].button);
    b->setText(QString::fromUtf8(buttons[i].caption));
    // An index past the last button sets no default and leaves the choice to Qt.
    if (int(i) == defaultIndex) box.setDefaultButton(b);
  }
  // Blocks until the box closes but runs an event loop meanwhile, so timers and other events can
  // still run code of the program.
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& spec : buttons)
    if (spec.button == clicked) return spec.result;
  // Closed without a button: Windows answers Cancel where there is one, else OK.
  for (const auto& spec : buttons)
    if (spec.result == vbCancel) return vbCancel;
  return buttons.front().result;
}

// Keep the returned handler to put it back afterwards; an empty one returns control to the other
// ways of answering.
Answerer setAnswerer(Answerer next) { return std::exchange(answerer(), std::move(next)); }

}  // namespace platform::forms
