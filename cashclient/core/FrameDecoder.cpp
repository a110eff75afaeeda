/*
 * Cuts the received bytes into frames and applies each one to the shared EngineState. DataArrival
 * pulls bodies through ExtreureTrama and hands them to decode, which answers handshake and file
 * requests at once, files replies under their command code and queues most events for the timer. A
 * field that is absent or does not fit its type throws DecodeFailure, which ends that frame only.
 */
#include "cashclient/core/FrameDecoder.h"

#include <optional>

#include "wire/Codes.h"
#include "wire/ErrorCodes.h"
#include "wire/FieldValues.h"
#include "wire/FileTransfer.h"
#include "wire/FrameReader.h"
#include "wire/FrameWriter.h"
#include "wire/Handshake.h"

namespace tw {

namespace {

using namespace wire;
using Fields = std::vector<std::string>;

// Why a frame was abandoned; its text precedes "[DLL]" in the Disabled event.
struct DecodeFailure {
  std::string description;
};

// Fields count from 0, the code itself; a short frame throws here instead of reading past the end.
const std::string& field(const Fields& f, std::size_t i) {
  if (i >= f.size()) throw DecodeFailure{"Falta el campo " + std::to_string(i)};
  return f[i];
}

// Unwraps a conversion, turning a failed one into a DecodeFailure; the index serves only the
// message.
template <typename T>
T need(std::optional<T> value, std::size_t i) {
  if (!value) throw DecodeFailure{"Campo " + std::to_string(i) + " no válido"};
  return *value;
}

std::int32_t int32At(const Fields& f, std::size_t i) { return need(strictInt32(field(f, i)), i); }
std::int16_t int16At(const Fields& f, std::size_t i) { return need(strictInt16(field(f, i)), i); }
std::uint8_t byteAt(const Fields& f, std::size_t i) { return need(strictByte(field(f, i)), i); }
// Used for status and error-code fields, whereas results go through the strict readers above,
// which throw on a value they do not take.
double lenientAt(const Fields& f, std::size_t i) { return lenientNumber(field(f, i)); }

// The layout of a reply: how its status is judged and which fields land in which result cells.
enum class Shape {
  None,
  Plain,
  StartUp,
  OneNumber,
  LevelCheck,
  TwoNumbers,
  PropertySet,
  OneText,
  TwoTexts,
  LastInsertions,
  ThreeTexts,
  FirmwareFile,
  WholeBody,
  NetworkSet,
};

// None sends the code on to queue(), which drops what is no event. A new command therefore needs a
// case here, or its reply is lost and its slot stays at Esperant.
Shape shapeOf(int code) {
  switch (code) {
    case 0:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 41:
    case 42:
    case 48:
    case 49:
    case 50:
    case 52:
    case 56:
    case 64:
    case 65:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 75:
    case 81:
    case 87:
      return Shape::Plain;
    case 39:
      return Shape::StartUp;
    case 16:
    case 18:
    case 40:
    case 43:
    case 44:
    case 45:
    case 51:
    case 62:
    case 77:
      return Shape::OneNumber;
    case 5:
      return Shape::LevelCheck;
    case 24:
      return Shape::TwoNumbers;
    case 60:
      return Shape::PropertySet;
    case 8:
    case 19:
    case 21:
    case 23:
    case 53:
    case 72:
    case 73:
    case 74:
      return Shape::OneText;
    case 38:
    case 54:
    case 78:
      return Shape::TwoTexts;
    case 76:
      return Shape::LastInsertions;
    case 17:
    case 79:
      return Shape::ThreeTexts;
    case 55:
      return Shape::FirmwareFile;
    case 82:
    case 86:
      return Shape::WholeBody;
    case 83:
      return Shape::NetworkSet;
    default:
      return Shape::None;
  }
}

// The test depends on the layout: a status of 5 is a success for Plain and StartUp, a failure for
// OneNumber. OneText compares the text itself, with no numeric reading.
bool succeeded(Shape shape, const Fields& f) {
  switch (shape) {
    case Shape::Plain:
    case Shape::StartUp:
      return lenientAt(f, 1) != 0;
    case Shape::OneText:
      return field(f, 1) == kSuccess;
    default:
      return lenientAt(f, 1) == 1;
  }
}

// The result cells of a success reply, written before the error fields are cleared.
void fillResults(Shape shape, const Fields& f, const std::string& body, RespostaComanda& r) {
  // Results start at field 2, after the code and the status. A field that throws midway leaves the
  // cells before it already overwritten: a bad field 4 in LevelCheck comes after lRes1 and lRes2
  // were replaced.
  switch (shape) {
    case Shape::StartUp:
    case Shape::WholeBody:
      // The entire body is kept, code and status included, so whoever reads sRes1 has to split it
      // again.
      r.sRes1 = body;
      break;
    case Shape::OneNumber:
      r.lRes1 = int32At(f, 2);
      break;
    case Shape::LevelCheck:
      r.lRes1 = int32At(f, 2);
      r.lRes2 = int32At(f, 3);
      r.lRes3 = int32At(f, 4);
      r.lRes4 = int32At(f, 5);
      break;
    case Shape::TwoNumbers:
      r.lRes1 = int32At(f, 2);
      r.lRes2 = int32At(f, 3);
      break;
    case Shape::OneText:
      r.sRes1 = field(f, 2);
      break;
    case Shape::TwoTexts:
      r.sRes1 = field(f, 2);
      r.sRes2 = field(f, 3);
      break;
    case Shape::LastInsertions:
      // Held to 16 bits although the cell has 32: 40000 abandons the frame.
      r.lRes1 = int16At(f, 2);
      r.sRes1 = field(f, 3);
      r.sRes2 = field(f, 4);
      break;
    case Shape::ThreeTexts:
      r.sRes1 = field(f, 2);
      r.sRes2 = field(f, 3);
      r.sRes3 = field(f, 4);
      break;
    case Shape::FirmwareFile:
      r.lRes1 = int32At(f, 2);
      r.sRes1 = field(f, 3);
      r.sRes2 = field(f, 4);
      break;
    default:
      break;
  }
}

}  // namespace

bool FrameDecoder::ExtreureTrama(std::string& body) {
  const auto taken = takeFrame(host_.received());
  // Nothing is consumed, so the partial frame stays in the buffer until later bytes complete it.
  if (taken.kind == TakenFrame::Incomplete) return false;
  host_.consume(taken.consumed);
  if (taken.kind != TakenFrame::Frame) return false;
  body = taken.body;
  return true;
}

void FrameDecoder::DataArrival() {
  std::string body;
  while (ExtreureTrama(body)) {
    try {
      decode(body);
    } catch (const DecodeFailure& failure) {
      // Raised directly, even during a reply wait, and the loop then goes on with the next frame.
      raiser_.raiseDisabled(wire::kErrSystem, failure.description + "[DLL]" + body, 0, 0, st_.State, 0);
    }
  }
  // Queued events are left to the timer, so their handlers do not run in the middle of this loop.
  if (!st_.CuaEvents.empty()) host_.armEventTimer();
}

void FrameDecoder::decode(const std::string& body) {
  const Fields f = splitBody(body);
  // A body that does not begin with a number is ignored silently, with no Disabled event.
  if (!parseNumber(f[0])) return;
  const double number = lenientNumber(f[0]);
  const auto code = toInt32(number);
  if (!code || double(*code) != number) return;  // "5.5" matches no code

  switch (*code) {
    case C_CNT: {
      const auto answer = challengeAnswer(st_.SecuritySeed, int32At(f, 1));
      // No answer could be computed from the seed and the challenge, so nothing is sent and the
      // frame is reported as failed.
      if (!answer) throw DecodeFailure{"Desbordamiento"};
      if (const auto frame = encodeFrame(C_CNT, {wire::number(*answer)})) host_.send(*frame);
      return;
    }
    // Ends the handshake by setting the slot of C_STARTCNT, the code being waited on, not that of
    // C_CNTOK. Another protocol version fails it and closes the socket.
    case C_CNTOK:
      if (lenientAt(f, 1) == kProtocolVersion) {
        st_.EstatComanda[C_STARTCNT] = Correcta;
      } else {
        st_.EstatComanda[C_STARTCNT] = Fallida;
        host_.closeSocket();
      }
      return;
    case C_ERROR:
      // Only the exact refusal text marks the link as ended; other texts under this code have no
      // effect.
      if (field(f, 1) == kRefusalText) {
        st_.SocketTancat = true;
        host_.assignError(13);
      }
      return;
    case C_GETALLPROPERTY:
      st_.Properties.CarregarPropietats(body);
      st_.RespostaComanda[C_GETALLPROPERTY].ErrorCode = 0;
      st_.RespostaComanda[C_GETALLPROPERTY].ErrorText.clear();
      // The properties are loaded even when unasked, but the slot moves only if a command is
      // waiting, so an idle slot stays idle.
      if (st_.EstatComanda[C_GETALLPROPERTY] == Esperant) st_.EstatComanda[C_GETALLPROPERTY] = Correcta;
      return;
    // This event and the next two bypass the queue, so they are neither held back by a reply wait
    // nor counted in EventsRead.
    case E_MAXCOINS:
      raiser_.raiseMaxCoinsWarning(field(f, 1), field(f, 2));
      return;
    case E_PROTECTEDVALUENOTE:
      raiser_.raiseProtectedValueNote(int32At(f, 1), int32At(f, 2), int32At(f, 3), byteAt(f, 4));
      return;
    case E_PROPERTYCHANGEDREMOTELY:
      raiser_.raisePropertiesChangedRemotely();
      return;
    case C_GETFILE:
      CarregarFitxer(field(f, 1));
      return;
    case C_GETFILEBLOCK:
      EnviarBloc(int32At(f, 1));
      return;
    case C_ENDFILE:
      // Back to the single zero byte the buffer starts with, which releases the file's contents.
      st_.BufferFitxer.assign(1, '\0');
      return;
    default:
      break;
  }
  // The range test protects the array indexing in reply(); codes outside it can still be events.
  if (*code >= 0 && *code < kCommandCodeCount && shapeOf(*code) != Shape::None) return reply(*code, f, body);
  queue(*code, f);
}

void FrameDecoder::reply(int code, const Fields& f, const std::string& body) {
  const Shape shape = shapeOf(code);
  auto& record = st_.RespostaComanda[static_cast<std::size_t>(code)];
  if (succeeded(shape, f)) {
    fillResults(shape, f, body, record);
    record.ErrorCode = 0;
    record.ErrorText.clear();
  } else {
    // In a failure reply fields 2 and 3 carry the error instead of results; the result cells keep
    // their earlier contents.
    record.ErrorCode = need(toInt32(lenientAt(f, 2)), 2);
    record.ErrorText = field(f, 3);
  }
  auto& slot = st_.EstatComanda[static_cast<std::size_t>(code)];
  // With no command waiting the record is still updated, but the slot is left alone, so a late
  // reply cannot turn a time-out into a success.
  if (slot != Esperant) return;
  // Set after the record, so that once the slot leaves Esperant the results are in place. A status
  // such as 300 does not fit a byte and throws, leaving the slot waiting.
  slot = need(toByte(lenientAt(f, 1)), 1);
  st_.ReadAtReply[static_cast<std::size_t>(code)] = st_.EventsRead;
}

void FrameDecoder::queue(int code, const Fields& f) {
  EventPendent e;
  // The cast may truncate, 362 becoming 106, but the switch tests the full code, so such a record
  // is never queued.
  e.Codi = static_cast<std::uint8_t>(code);
  switch (code) {
    case E_DISABLED:
      e.ErrorCodi = int32At(f, 1);
      e.ErrorDescription = field(f, 2);
      e.lPar1 = int32At(f, 3);
      e.lPar2 = int32At(f, 4);
      e.bPar1 = byteAt(f, 5);
      e.bPar2 = byteAt(f, 6);
      break;
    case E_LOWLEVEL:
      e.sPar1 = field(f, 1);
      e.sPar2 = field(f, 2);
      break;
    case E_PROCESSINTERRUPTED:
      e.bPar1 = byteAt(f, 1);
      e.lPar1 = int32At(f, 2);
      e.lPar2 = int32At(f, 3);
      e.bPar2 = byteAt(f, 4);
      break;
    case E_STATECHANGE: {
      // State changes on reading, not on raising. If 3 and then 5 arrive while it is 2, the queue
      // holds 3 from 2 and 5 from 3, and State is already 5.
      const std::uint8_t old = st_.State;
      st_.State = byteAt(f, 1);
      e.bPar1 = st_.State;
      e.bPar2 = old;
      break;
    }
    case E_VALUEIN:
    case E_VALUEOUT:
    case E_VALUETOCASHBOX:
      e.lPar1 = int32At(f, 1);
      e.lPar2 = int32At(f, 2);
      e.bPar1 = byteAt(f, 3);
      break;
    case E_WARNING:
      e.lPar1 = int32At(f, 1);
      e.sPar1 = field(f, 2);
      break;
    case E_NOTEHELDINBEZEL:
      e.bPar1 = byteAt(f, 1);
      break;
    case E_BARCODEREAD:
    case E_BARCODESTORED:
      e.sPar1 = field(f, 1);
      break;
    default:
      return;  // no code of the protocol
  }
  // Reached only when all fields were read, so a malformed event is neither queued nor counted.
  st_.CuaEvents.push_back(std::move(e));
  ++st_.EventsRead;
}

void FrameDecoder::CarregarFitxer(const std::string& path) {
  std::string bytes;
  // A file that cannot be loaded, or is empty, gets no answer, and the previous buffer stays.
  if (!host_.loadRequestedFile(path, bytes) || bytes.empty()) return;
  st_.BufferFitxer = std::move(bytes);
  if (host_.connected())
    host_.send(*encodeFrame(C_FILESIZE, {wire::number(static_cast<std::int64_t>(st_.BufferFitxer.size()))}));
}

void FrameDecoder::EnviarBloc(std::int32_t offset) {
  const auto block = fileBlock(st_.BufferFitxer, offset);
  // An offset for which no block can be made is reported as a Disabled event through DataArrival,
  // and nothing is sent.
  if (!block) throw DecodeFailure{"Desplazamiento fuera del fichero"};
  if (host_.connected()) host_.send(*block);
}

}  // namespace tw
