/*
 * Rewrites Jet SQL into SQLite SQL token by token. tokenize splits the text first, so that words
 * inside quotes or brackets are not taken for keywords, and emit writes each token in SQLite's
 * form, asking the NameLookup for the database's spelling of bracketed and non-ASCII names.
 * translate does this for a whole statement; translateSource also decides whether a source reads
 * one table and, if so, adds its row id column. After an error sql may hold part of the text, so
 * callers test error first.
 */
#include "platform/jet/JetSql.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::jet::sql {
namespace {

enum class Kind { Space, Word, Bracketed, Quoted, Text, Date, Other };

struct Token {
  Kind kind;
  std::string text;  // for Bracketed, Quoted and Date: without the delimiters
};

// Bytes from 0x80 up count as letters, so a bare name with accents or "º" stays one word.
bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool tokenize(std::string_view s, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  // Reads from the opening delimiter at i up to `close`, stores the text between and moves i past
  // it. 'a''b' gives a'b, while in brackets and dates the first closing character ends the token.
  auto delimited = [&](char close, Kind kind) {
    // Doubling the closing character escapes it inside quotes.
    std::string text;
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] == close) {
        if (kind != Kind::Bracketed && kind != Kind::Date && j + 1 < s.size() && s[j + 1] == close) {
          text += close;
          ++j;
          continue;
        }
        out.push_back({kind, text});
        i = j + 1;
        return true;
      }
      text += s[j];
    }
    error = "falta el cierre " + std::string(1, close);
    return false;
  };
  while (i < s.size()) {
    const unsigned char c = s[i];
    if (std::isspace(c)) {
      size_t j = i;
      while (j < s.size() && std::isspace((unsigned char)s[j])) ++j;
      out.push_back({Kind::Space, " "});
      i = j;
    } else if (isWordByte(c)) {
      size_t j = i;
      while (j < s.size() && isWordByte((unsigned char)s[j])) ++j;
      out.push_back({Kind::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '[') {
      if (!delimited(']', Kind::Bracketed)) return false;
    } else if (c == '"') {
      if (!delimited('"', Kind::Quoted)) return false;
    } else if (c == '\'') {
      if (!delimited('\'', Kind::Text)) return false;
    } else if (c == '#') {
      if (!delimited('#', Kind::Date)) return false;
    } else {
      out.push_back({Kind::Other, std::string(1, char(c))});
      ++i;
    }
  }
  return true;
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// `word` must be in capitals, since only the token's letters are raised. A bracketed [SELECT]
// never matches.
bool wordIs(const Token& t, std::string_view word) {
  if (t.kind != Kind::Word || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper((unsigned char)t.text[i]) != word[i]) return false;
  return true;
}

// A single quote inside is doubled so that it does not end the literal: a'b becomes 'a''b'.
std::string quoteText(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Jet's date literals: #m/d/yyyy#, #yyyy-mm-dd#, either with a time, or a time alone.
bool isoDate(std::string_view literal, std::string& out) {
  std::string_view s = literal;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int y = 0, mo = 0, d = 0, h = -1, mi = 0, se = 0;
  char buffer[32];
  const std::string text(s);
  int used = 0;
  // %n is stored only after a full match, so `used` marks where the date ends. #3/15/2024 9:05#
  // fails the first pattern, gives mo=3, d=15, y=2024 in the second, takes h=9 and mi=5 from the
  // rest, and comes out as 2024-03-15 09:05:00.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 ||
      std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &mo, &d, &y, &used) == 3) {
    std::string_view rest = std::string_view(text).substr(size_t(used));
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (!rest.empty() && std::sscanf(std::string(rest).c_str(), "%2d:%2d:%2d", &h, &mi, &se) < 2) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    if (h < 0)
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, mo, d);
    else
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, se);
  } else if (std::sscanf(text.c_str(), "%2d:%2d:%2d", &h, &mi, &se) >= 2) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, mi, se);
  } else {
    return false;
  }
  // An h of -1, a date without a time, passes here; `out` is written only after this check.
  if (h > 23 || mi > 59 || se > 59) return false;
  out = buffer;
  return true;
}

std::string bracket(std::string_view name) { return "[" + std::string(name) + "]"; }

// Translates tokens [from, to) into SQLite text.
bool emit(const std::vector<Token>& tokens, size_t from, size_t to, const NameLookup& names, std::string& out,
          std::string& error) {
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case Kind::Bracketed:
        // A name the database does not have goes out as written, so aliases and tables about to be
        // created keep their spelling.
        out += bracket(names(t.text).value_or(t.text));
        break;
      case Kind::Word:
        if (wordIs(t, "TRUE"))
          out += "-1";
        else if (wordIs(t, "FALSE"))
          out += "0";
        else if (!isAscii(t.text))
          out += bracket(names(t.text).value_or(t.text));
        else
          out += t.text;  // SQLite itself folds ASCII names and keywords
        break;
      case Kind::Quoted:
      case Kind::Text:
        out += quoteText(t.text);
        break;
      case Kind::Date: {
        std::string iso;
        if (!isoDate(t.text, iso)) {
          error = "fecha no válida: #" + t.text + "#";
          return false;
        }
        out += quoteText(iso);
        break;
      }
      case Kind::Space:
      case Kind::Other:
        out += t.text;
        break;
    }
  }
  return true;
}

// Returns tokens.size() when only blanks are left, so callers test the index before using it.
size_t nextSignificant(const std::vector<Token>& tokens, size_t i) {
  while (i < tokens.size() && tokens[i].kind == Kind::Space) ++i;
  return i;
}

bool isName(const Token& t) { return t.kind == Kind::Word || t.kind == Kind::Bracketed; }

}  // namespace

Translation translate(std::string_view jetSql, const NameLookup& names) {
  Translation result;
  std::vector<Token> tokens;
  if (tokenize(jetSql, tokens, result.error)) emit(tokens, 0, tokens.size(), names, result.sql, result.error);
  return result;
}

Translation translateSource(std::string_view source, const NameLookup& names) {
  Translation result;
  std::vector<Token> tokens;
  if (!tokenize(source, tokens, result.error)) return result;
  const size_t first = nextSignificant(tokens, 0);
  if (first == tokens.size()) {
    result.error = "origen de registros vacío";
    return result;
  }

  if (!wordIs(tokens[first], "SELECT")) {
    // A table by name: the whole text, brackets optional, blanks kept.
    std::string name(source);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    result.table = names(name).value_or(name);
    // With a table spelled NOTAS, the source [Notas] gives SELECT rowid AS [@rowid], * FROM
    // [NOTAS].
    result.sql = "SELECT rowid AS " + bracket(kRowIdColumn) + ", * FROM " + bracket(result.table);
    return result;
  }

  // Find the FROM of the outer query and what follows its first table.
  int depth = 0;
  // Cleared by DISTINCT, GROUP, UNION, JOIN, a comma after the first table, or a FROM that is
  // absent or does not start with a name. No row id is then added and the record set is read-only.
  bool single = true;
  size_t from = tokens.size();
  for (size_t i = first + 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Kind::Other && t.text == "(") ++depth;
    if (t.kind == Kind::Other && t.text == ")") --depth;
    // Words inside parentheses are passed over, so a subquery's own FROM or GROUP does not count.
    if (depth != 0) continue;
    if (wordIs(t, "DISTINCT") || wordIs(t, "GROUP") || wordIs(t, "UNION") || wordIs(t, "JOIN")) single = false;
    if (from == tokens.size() && wordIs(t, "FROM")) from = i;
  }
  std::string table, alias;
  if (from != tokens.size()) {
    const size_t t = nextSignificant(tokens, from + 1);
    if (t < tokens.size() && isName(tokens[t])) {
      table = names(tokens[t].text).value_or(tokens[t].text);
      alias = table;
      // "FROM Notas AS N" and "FROM Notas N" both set alias to N. In "FROM Notas WHERE" the next
      // word is a clause, so alias stays the table's name.
      size_t a = nextSignificant(tokens, t + 1);
      if (a < tokens.size() && wordIs(tokens[a], "AS")) a = nextSignificant(tokens, a + 1);
      static const char* const kClauses[] = {"WHERE", "ORDER", "GROUP", "HAVING", "UNION",   "INNER",
                                             "LEFT",  "RIGHT", "JOIN",  "CROSS",  "NATURAL", "LIMIT"};
      if (a < tokens.size() && isName(tokens[a]) &&
          std::none_of(std::begin(kClauses), std::end(kClauses), [&](const char* w) { return wordIs(tokens[a], w); }))
        alias = tokens[a].text, a = nextSignificant(tokens, a + 1);
      if (a < tokens.size() && tokens[a].kind == Kind::Other && tokens[a].text == ",") single = false;
    } else {
      single = false;
    }
  } else {
    single = false;
  }

  result.sql = "SELECT ";
  if (single) {
    result.table = table;
    // SQLite no longer accepts the table's own name once it has an alias, so the row id is asked
    // for through the alias.
    result.sql += bracket(alias) + ".rowid AS " + bracket(kRowIdColumn) + ",";
  }
  // "SELECT Texto FROM Notas" ends as SELECT [Notas].rowid AS [@rowid], Texto FROM Notas.
  emit(tokens, first + 1, tokens.size(), names, result.sql, result.error);
  return result;
}

}  // namespace platform::jet::sql
