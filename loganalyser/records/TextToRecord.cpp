/*
 * Parses one log line or field into a record. The exported converters differ only in the Form they
 * pass to convert(), which sets the outcome mark, the byte limit and the length rule. The outcome
 * is parsed first, message bytes are stored as they are read, and the time and header come last,
 * so a failure can leave new message bytes under the old header.
 */
#include "loganalyser/records/TextToRecord.h"

#include <cmath>

#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/RecordTime.h"
#include "platform/basic/Conversions.h"

namespace logscope {

namespace {

enum class Family { SSP, SCR, CcTalk };

struct Form {
  Family family;
  bool reply;
};

const char* readOutcome(Family f) {
  switch (f) {
    case Family::SSP:
      return "Status=";
    case Family::CcTalk:
      return "#";
    case Family::SCR:
      return "=";
  }
  return "";
}

bool readByte(double value, uint8_t& out) {
  const auto whole = platform::basic::rounded<uint8_t>(value);
  if (!whole) return false;
  out = *whole;
  return true;
}

bool convert(std::string_view text, RegistreCR& r, Form form, std::string& error) {
  const bool list = form.family == Family::CcTalk && text.find('[') != std::string_view::npos;
  const std::string_view mark = list ? "[" : "0x";

  // With no marker this is npos: the whole text is then taken as the time and the byte loop is not
  // entered.
  const size_t first = text.find(mark);
  const std::string_view times = text.substr(0, first);

  uint8_t status = 0;
  if (form.reply) {
    const std::string_view m = readOutcome(form.family);
    const size_t pos = text.find(m);
    if (pos == std::string_view::npos) {
      error = "response without its outcome";
      return false;
    }
    if (!readByte(Val(text.substr(pos + m.size())), status)) {
      error = "outcome out of range";
      return false;
    }
  }

  // ccTalk may have one byte more because its stored length is one less than the count: 256 bytes
  // give 255, the most that record byte 10 can hold.
  const int maximum = form.family == Family::CcTalk ? 256 : 255;
  int n = 0;
  size_t pos = first;
  while (pos != std::string_view::npos) {
    const size_t begin = pos + mark.size();
    const size_t next = text.find(mark, begin);
    const std::string_view weight =
        text.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin);
    if (n == maximum) {
      error = "too many message bytes";
      return false;
    }
    uint8_t byte = 0;
    const double value = list ? Val(weight) : static_cast<double>(ValHex(weight));
    if (!readByte(value, byte)) {
      error = "message byte out of range";
      return false;
    }
    r.bytes[static_cast<size_t>(RegistreCR::kHeader + n)] = byte;
    ++n;
    pos = next;
  }

  int length = n;
  if (form.family == Family::CcTalk) {
    if (n == 0 && !form.reply) {
      error = "command without bytes";
      return false;
    }
    // Five bytes give a length of 4; the test for zero keeps an empty reply from giving -1.
    length = n == 0 ? 0 : n - 1;
  }
  // Later bytes of the buffer survive from earlier messages, so without this a decoder reading the
  // first message byte of an empty reply would see an old one.
  if (n == 0 && form.reply && form.family != Family::SSP) r.bytes[RegistreCR::kHeader] = 0;

  // The last step that can fail, so type, status and length are written only once the text is
  // accepted.
  if (!LlegeixTemps(r, 2, times, error)) return false;
  r.bytes[0] = form.reply ? 'R' : 'C';
  r.bytes[1] = status;
  r.bytes[10] = static_cast<uint8_t>(length);
  return true;
}

}  // namespace

bool ConverteixComandaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SSP, false}, error);
}
bool ConverteixRespostaSSP(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SSP, true}, error);
}
bool ConverteixComandaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SCR, false}, error);
}
bool ConverteixRespostaSCR(std::string_view line, RegistreCR& r, std::string& error) {
  return convert(line, r, {Family::SCR, true}, error);
}
bool ConverteixComandaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return convert(field, r, {Family::CcTalk, false}, error);
}
bool ConverteixRespostaCLS(std::string_view field, RegistreCR& r, std::string& error) {
  return convert(field, r, {Family::CcTalk, true}, error);
}

}  // namespace logscope
