/*
 * Turns one typed line into a till command, or refuses it with a reason. The line is split at
 * blanks; the first word, in upper or lower case, selects a console command or else an operation
 * of the till, and the remaining words are checked against what that one takes. Operations that
 * need a choice look it up in the till's own lists.
 */
#include "standins/pos/core/TillCommand.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

namespace standins::pos {

namespace {

// The casts matter: std::tolower is undefined for negative values, which a plain char can hold for
// letters beyond ASCII.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The whole text must be the number: "12x" stops early and is refused, as are "+5", an empty word
// and a value beyond 32 bits.
std::optional<std::int32_t> wholeNumber(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Names are tried first, then numbers, and a number counts only if it is in the list: for the cash
// box modes "7" is accepted and "2" is not.
std::optional<std::int32_t> choiceOf(const std::vector<Choice>& choices, std::string_view word) {
  for (const auto& choice : choices)
    if (sameName(choice.name, word)) return choice.value;
  if (const auto number = wholeNumber(word))
    for (const auto& choice : choices)
      if (choice.value == *number) return *number;
  return std::nullopt;
}

// A name with a blank in it is left out, because a line split at blanks could never match it.
std::string names(const std::vector<Choice>& choices) {
  std::string list;
  for (const auto& choice : choices)
    if (choice.name.find(' ') == std::string::npos) list += (list.empty() ? "" : ", ") + choice.name;
  return list;
}

}  // namespace

// `error` is written only on refusal, so the caller should pass it in empty. A blank line is
// refused as an unknown operation; the console skips such lines beforehand.
std::optional<TillCommand> parseTillCommand(std::string_view line, std::string& error) {
  std::istringstream in{std::string(line)};
  std::string name;
  std::vector<std::string> words;
  in >> name;
  for (std::string word; in >> word;) words.push_back(word);
  auto refuse = [&error](std::string why) -> std::optional<TillCommand> {
    error = std::move(why);
    return std::nullopt;
  };
  // Joins the words with single blanks, so a longer run of blanks in a caption or description
  // shrinks to one.
  auto rest = [&words](std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
  };

  TillCommand command;
  if (sameName(name, "OnErrorDiscard")) {
    if (words.size() != 1 || !(sameName(words[0], "True") || sameName(words[0], "False")))
      return refuse("OnErrorDiscard takes True or False");
    command.kind = TillCommand::Kind::OnErrorDiscard;
    command.on = sameName(words[0], "True");
    return command;
  }
  if (sameName(name, "press")) {
    if (words.empty()) return refuse("press takes a control's caption or name");
    command.kind = TillCommand::Kind::Press;
    command.text = rest(0);
    return command;
  }
  if (sameName(name, "wait")) {
    const auto ms = words.size() == 1 ? wholeNumber(words[0]) : std::nullopt;
    if (!ms || *ms < 0) return refuse("wait takes a number of milliseconds");
    command.kind = TillCommand::Kind::Wait;
    command.waitMs = *ms;
    return command;
  }
  if (sameName(name, "quit")) {
    if (!words.empty()) return refuse("quit takes nothing");
    command.kind = TillCommand::Kind::Quit;
    return command;
  }
  if (sameName(name, "IP")) {
    if (words.size() != 1) return refuse("IP takes one address");
    command.kind = TillCommand::Kind::IP;
    command.text = words[0];
    return command;
  }
  const Operation* found = nullptr;
  for (const Operation& operation : operations())
    if (sameName(memberName(operation), name)) found = &operation;
  if (found == nullptr) return refuse("no till operation \"" + name + "\"");
  command.operation = *found;
  const std::string member(memberName(*found));

  const std::vector<Choice>* choices = nullptr;
  switch (*found) {
    case Operation::Charge:
    case Operation::Pay:
    case Operation::PaySpecific:
      if (words.size() != 1) return refuse(member + " takes an amount");
      // Kept as typed, since the currency's signs and decimals are not known here.
      command.amount = words[0];
      return command;
    case Operation::ErrorManage:
      // The test for no words must come first, as it guards words[0]. The description may be
      // missing and is then empty.
      if (words.empty() || !(command.errorCode = wholeNumber(words[0])))
        return refuse("ErrorManage takes an error number and its description");
      command.text = rest(1);
      return command;
    case Operation::CashBoxControl:
      choices = &cashBoxModes();
      break;
    case Operation::GetLevels:
      choices = &levelTypes();
      break;
    case Operation::EmptyCashBox:
      choices = &devices();
      break;
    default:
      if (!words.empty()) return refuse(member + " takes nothing");
      return command;
  }
  // `choices` is set here, because the cases that leave it null have already returned.
  if (words.empty() || !(command.choice = choiceOf(*choices, words[0])))
    return refuse(member + " takes one of " + names(*choices));
  // The mode decides the word count: "CashBoxControl CBC_Blind" is complete, while "CashBoxControl
  // 15 12,50" needs its amount.
  const bool amount = Till::takesAmount(*found, *command.choice);
  if (words.size() != (amount ? 2u : 1u))
    return refuse(amount ? member + " " + words[0] + " takes an amount"
                         : member + " " + words[0] + " takes nothing more");
  if (amount) command.amount = words[1];
  return command;
}

}  // namespace standins::pos
