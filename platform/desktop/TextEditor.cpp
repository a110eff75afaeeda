/*
 * Works out which program opens a text file and starts it. textEditorCommand tries the environment
 * variables first, then searches the XDG folders for a default application, whose Exec line
 * execArguments turns into words. openInTextEditor passes the result to startProgram and hands on
 * its error. The variables are read afresh at each call.
 */
#include "platform/desktop/TextEditor.h"

#include "platform/process/Process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::desktop {

namespace {

// Unset and empty look the same to the callers, so both lead to the defaults.
std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A run of blanks is one separator and quotes have no meaning here; blanks alone give no words.
std::vector<std::string> splitBlanks(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> splitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ':'))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string home() { return variable("HOME"); }

// The order is the precedence: the user's folder stands before the system's, and the search stops
// at the first match.
std::vector<std::string> configFolders() {
  std::vector<std::string> folders;
  const std::string configHome = variable("XDG_CONFIG_HOME");
  folders.push_back(configHome.empty() ? home() + "/.config" : configHome);
  const std::string dirs = variable("XDG_CONFIG_DIRS");
  for (const auto& d : splitColons(dirs.empty() ? "/etc/xdg" : dirs)) folders.push_back(d);
  return folders;
}

std::vector<std::string> dataFolders() {
  std::vector<std::string> folders;
  const std::string dataHome = variable("XDG_DATA_HOME");
  folders.push_back(dataHome.empty() ? home() + "/.local/share" : dataHome);
  const std::string dirs = variable("XDG_DATA_DIRS");
  for (const auto& d : splitColons(dirs.empty() ? "/usr/local/share:/usr/share" : dirs)) folders.push_back(d);
  return folders;
}

// The value of `key` in `[group]` of a desktop-entry style file.
std::string entryValue(const std::string& file, const std::string& group, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Each header line switches the group on or off, so the same key under another header is
      // passed over.
      inGroup = line == "[" + group + "]";
      continue;
    }
    // With the "=" in the comparison, the key Exec does not match a line starting with ExecOther=.
    // The first match wins.
    if (inGroup && line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return "";
}

std::string defaultTextApplication() {
  std::vector<std::string> lists;
  for (const auto& f : configFolders()) lists.push_back(f + "/mimeapps.list");
  for (const auto& f : dataFolders()) lists.push_back(f + "/applications/mimeapps.list");
  for (const auto& list : lists) {
    // A ;-separated list of desktop entries; the first one that exists wins.
    std::istringstream ids(entryValue(list, "Default Applications", "text/plain"));
    for (std::string id; std::getline(ids, id, ';');) {
      if (id.empty()) continue;
      for (const auto& data : dataFolders()) {
        const std::string entry = data + "/applications/" + id;
        // An id whose entry cannot be opened is passed over, and the search goes on with the next
        // folder, id and list.
        if (std::ifstream(entry)) return entry;
      }
    }
  }
  return "";
}

// The Exec line split as desktop entries quote it, with the file field
// codes replaced by `path` and the others dropped.
std::vector<std::string> execArguments(const std::string& exec, const std::string& path) {
  std::vector<std::string> words;
  std::string word;
  // `any` marks that a word has begun even if it is still empty, so a quoted "" counts as an
  // argument.
  bool quoted = false, any = false, pathGiven = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      // Inside quotes a backslash takes the next character as it stands, so \" does not end the
      // quotes.
      if (c == '\\' && i + 1 < exec.size())
        word += exec[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ' || c == '\t') {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  std::vector<std::string> out;
  for (const auto& w : words) {
    if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
      out.push_back(path);
      pathGiven = true;
    } else if (w.size() == 2 && w[0] == '%') {
      // Other two-character codes, such as %i, vanish; %% becomes a single percent sign.
      if (w[1] == '%') out.push_back("%");
    } else {
      out.push_back(w);
    }
  }
  // An Exec line without a file code gets the path as its last argument.
  if (!pathGiven) out.push_back(path);
  return out;
}

}  // namespace

std::optional<Command> textEditorCommand(const std::string& path, std::string& error) {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> words = splitBlanks(variable(name));
    // A variable holding only blanks counts as unset.
    if (words.empty()) continue;
    Command c{words.front(), {words.begin() + 1, words.end()}};
    c.arguments.push_back(path);
    return c;
  }
  const std::string entry = defaultTextApplication();
  if (!entry.empty()) {
    const std::vector<std::string> words = execArguments(entryValue(entry, "Desktop Entry", "Exec"), path);
    // execArguments adds the path even to an empty Exec line, so a single word would be the path
    // without a program; that case goes on to the error.
    if (words.size() >= 2) return Command{words.front(), {words.begin() + 1, words.end()}};
  }
  error = "no text editor: set VISUAL or EDITOR, or a default application for text/plain";
  return std::nullopt;
}

bool openInTextEditor(const std::string& path, std::string& error) {
  const std::optional<Command> command = textEditorCommand(path, error);
  if (!command) return false;
  const platform::process::Started started = platform::process::startProgram(command->program, command->arguments);
  if (!started) error = started.error;
  return bool(started);
}

}  // namespace platform::desktop
