/*
 * Locates the designer's files in the program folder and turns the hand-over file into a checked
 * room for a window to open with. The load stops at the first failure, ends the program with a
 * message and returns none, so a caller must test the result before using it.
 */
#include "roomplan/app/RoomFiles.h"

#include <QLocale>

#include "platform/winpath/WinPath.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/core/DrawingStore.h"
#include "roomplan/core/Numbers.h"

namespace roomplan {

using platform::winpath::inFolder;
using platform::winpath::programFolder;

std::filesystem::path handOverFile() { return inFolder(programFolder(), kHandOverFile); }
std::filesystem::path databaseFile() { return inFolder(programFolder(), kDatabaseFile); }
std::filesystem::path pictureFile(const std::string& roomText) { return inFolder(programFolder(), roomText + ".BMP"); }

char decimalSign() {
  // A sign that is longer than one character or outside ASCII does not fit the char and falls back
  // to a point.
  const QString sign = QLocale().decimalPoint();
  return sign.size() == 1 && sign[0].unicode() < 0x80 ? char(sign[0].unicode()) : '.';
}

std::optional<LoadedRoom> loadRoomOrEnd() {
  HandOver handOver;
  RunTimeError error;
  if (!readHandOver(handOverFile(), handOver, error)) {
    endWithError(error);
    return std::nullopt;
  }
  const auto room = roomFromField(handOver.roomField);
  if (!room) {
    endWithMessage(invalidRoomMessage(handOver.roomField));
    return std::nullopt;
  }
  // The text is rebuilt from the number, so a field of "5" or "005" gives "05" and the same
  // picture name.
  return LoadedRoom{roomText(*room), *room, handOver.roomName};
}

bool boxNumber(const std::string& text, double& out, RunTimeError& error) {
  const auto value = readNumber(text, decimalSign());
  if (!value) {
    error = platform::errors::runTimeError(platform::errors::kTypeMismatch);
    return false;
  }
  out = *value;
  return true;
}

}  // namespace roomplan
