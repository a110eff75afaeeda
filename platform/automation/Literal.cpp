/*
 * Writes variants and events as one-line script text; only strings need escaping, and eventText
 * joins the literals of its arguments with commas.
 */
#include "platform/automation/Literal.h"

namespace platform::automation {

std::string literal(const Variant& value) {
  switch (value.type()) {
    case VarType::Empty:
      return "Empty";
    case VarType::Object:
      return "Object";
    case VarType::String:
      break;
    default:
      return value.toString();
  }
  const std::string text = value.toString();
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // The text a"b comes out as "a""b".
      out += "\"\"";
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\" & vbCrLf & \"";
      // Skips the line feed of the pair, which would otherwise add a vbLf after the vbCrLf.
      ++i;
    } else if (c == '\n') {
      out += "\" & vbLf & \"";
    } else if (c == '\r') {
      out += "\" & vbCr & \"";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string eventText(const EventInfo& event, const std::vector<Variant>& args) {
  std::string text = event.name + "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + literal(args[i]);
  return text + ")";
}

}  // namespace platform::automation
