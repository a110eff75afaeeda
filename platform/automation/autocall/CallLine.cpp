/*
 * Turns one script line into a CallLine in two steps: tokenize splits it into bare words and
 * quoted texts, then parseCallLine decides the kind from the first tokens and has valueOf make a
 * Variant of each argument. The class's TypeInfo supplies enumeration names, the member a call
 * will run and its output parameters. Nothing is called here.
 */
#include "platform/automation/autocall/CallLine.h"

#include <charconv>
#include <optional>

namespace autocall {

namespace pa = platform::automation;

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// A carriage return counts as a separator, so a line ending in CR LF leaves no stray character on
// its last word. Runs of separators collapse: `Add 2,,3` has two arguments, not three.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (isSeparator(line[i])) {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      for (;;) {
        if (i >= line.size()) {
          error = "text without its closing quote";
          return false;
        }
        if (line[i] == '"') {
          // `"Ana ""la"""` is read as Ana "la": each doubled quote adds one quote, and the single
          // one after them ends the text.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            token.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token.text += line[i++];
      }
    } else {
      while (i < line.size() && !isSeparator(line[i]) && line[i] != '"') token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

std::optional<int64_t> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return INT64_MAX;  // stays a text below
  return value;
}

// The order decides what a bare word means: True, False, Empty and numbers come before enumeration
// names. A quoted token is a text whatever it holds, so a 5 in quotes is no Long.
bool valueOf(const Token& token, const pa::TypeInfo& type, pa::Variant& value, std::string& error) {
  if (token.quoted) {
    value = token.text;
    return true;
  }
  if (pa::sameAutomationName(token.text, "True")) {
    value = true;
  } else if (pa::sameAutomationName(token.text, "False")) {
    value = false;
  } else if (pa::sameAutomationName(token.text, "Empty")) {
    value = pa::Variant();
  } else if (const auto number = wholeNumber(token.text)) {
    if (*number >= INT32_MIN && *number <= INT32_MAX)
      value = static_cast<int32_t>(*number);
    else
      value = token.text;
  } else if (const auto enumValue = type.enumValue(token.text)) {
    value = *enumValue;
  } else {
    error = "unknown name " + token.text;
    return false;
  }
  return true;
}

// idOfName gives the DISPID of the first member of that name, which is then tried under both
// kinds. A name that has only a put yields null.
const pa::MemberInfo* calleeOf(const pa::TypeInfo& type, std::string_view name) {
  const auto dispid = type.idOfName(name);
  if (!dispid) return nullptr;
  const pa::MemberInfo* method = type.member(*dispid, pa::InvokeKind::Method);
  return method != nullptr ? method : type.member(*dispid, pa::InvokeKind::PropertyGet);
}

// The first output given a value, if any.
const pa::ParamInfo* valuedOutput(const pa::MemberInfo& member, const std::vector<pa::Variant>& args) {
  // Surplus arguments are passed over here and left for the call itself to refuse.
  for (size_t i = 0; i < args.size() && i < member.params.size(); ++i)
    if (member.params[i].output && !args[i].isEmpty()) return &member.params[i];
  return nullptr;
}

}  // namespace

bool parseCallLine(std::string_view line, const pa::TypeInfo& type, CallLine& out, std::string& error) {
  out = {};
  std::vector<Token> tokens;
  if (!tokenize(line, tokens, error)) return false;
  if (tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('\''))) return true;
  if (tokens[0].quoted) {
    error = "a line starts with a member name";
    return false;
  }
  out.member = tokens[0].text;
  // A class with a member called wait keeps the name for itself; the script command gives way.
  if (pa::sameAutomationName(out.member, "wait") && type.idOfName(out.member) == std::nullopt) {
    const auto ms = tokens.size() == 2 && !tokens[1].quoted ? wholeNumber(tokens[1].text) : std::nullopt;
    if (!ms || *ms < 0 || *ms > INT32_MAX) {
      error = "wait takes a number of milliseconds";
      return false;
    }
    out.kind = CallLine::Kind::Wait;
    out.waitMs = static_cast<int>(*ms);
    return true;
  }
  size_t first = 1;
  out.kind = CallLine::Kind::Call;
  // The equals sign counts only as a token of its own, so it needs blanks around it: `Total = 5`
  // is a put, while `Total=5` is a call of a member named "Total=5".
  if (tokens.size() > 1 && !tokens[1].quoted && tokens[1].text == "=") {
    if (tokens.size() != 3) {
      error = "a property put takes one value";
      return false;
    }
    out.kind = CallLine::Kind::Put;
    first = 2;
  }
  for (size_t i = first; i < tokens.size(); ++i) {
    pa::Variant value;
    if (!valueOf(tokens[i], type, value, error)) return false;
    out.args.push_back(std::move(value));
  }
  if (out.kind != CallLine::Kind::Call) return true;
  out.callee = calleeOf(type, out.member);
  // An unknown member is no parse error: the line is still run, so that the object reports it.
  if (out.callee == nullptr) return true;
  if (const pa::ParamInfo* output = valuedOutput(*out.callee, out.args)) {
    error = out.callee->name + ": " + output->name +
            " is an output, written by the call: no value can stand there (a comma separates arguments)";
    return false;
  }
  return true;
}

}  // namespace autocall
