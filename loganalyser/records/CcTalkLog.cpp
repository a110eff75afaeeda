/*
 * Turns comma-separated text into pairs of converted records and hands each pair to a callback
 * before reading on. The same two caller-owned records are refilled for every group, so a callback
 * that keeps data must copy it. The adapter holds them by reference, so both must outlive the
 * function it returns.
 */
#include "loganalyser/records/CcTalkLog.h"

#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

namespace {

bool startsWithDigit(const std::string& field) { return !field.empty() && field[0] >= '0' && field[0] <= '9'; }

}  // namespace

bool readCcTalkText(std::string_view text, RegistreCR& request, RegistreCR& reply, const CcTalkPair& pair,
                    std::string& error) {
  FieldReader fields(text);
  std::string label, fc, fr;
  while (!fields.atEnd()) {
    if (!fields.read(label) || !fields.read(fc) || !fields.read(fr)) {
      error = "end of the file inside a group";
      return false;
    }
    // An empty command or response also shifts. With 7, A, 1x, 2y the first pass gives A, 1x, 2y.
    while (startsWithDigit(label) || !startsWithDigit(fc) || !startsWithDigit(fr)) {
      label.swap(fc);
      fc.swap(fr);
      if (!fields.read(fr)) {
        error = "end of the file inside a group";
        return false;
      }
    }
    if (!ConverteixComandaCLS(fc, request, error) || !ConverteixRespostaCLS(fr, reply, error)) return false;
    pair(request, reply);
  }
  return true;
}

std::function<void(std::string_view)> ccTalkTextReader(RegistreCR& request, RegistreCR& reply, CcTalkPair pair) {
  return [&request, &reply, pair = std::move(pair)](std::string_view text) {
    std::string error;
    readCcTalkText(text, request, reply, pair, error);
  };
}

}  // namespace logscope
