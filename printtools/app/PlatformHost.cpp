/*
 * Passes the host calls of the tools on to the platform layers, and writes dates and times through
 * Qt with patterns derived from the default locale's short formats.
 */
#include "printtools/app/PlatformHost.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "platform/debugout/DebugOut.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/winpath/WinPath.h"

namespace printtools {

namespace {

// The locale's short date with two-digit day and month and a four-digit
// year, as the system's regional settings write it ("15/12/2026" in Spain).
QString shortDateFormat() {
  // Each run of one letter is widened, while order and separators stay the locale's: "d/M/yy"
  // becomes "dd/MM/yyyy".
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  format.replace(QRegularExpression("d+"), "dd");
  format.replace(QRegularExpression("M+"), "MM");
  format.replace(QRegularExpression("y+"), "yyyy");
  return format;
}

// The locale's time of day with seconds ("13:05:00").
QString timeFormat() {
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  // "H:mm" becomes "H:mm:ss" and "h:mm AP" becomes "h:mm:ss AP"; a format that already has seconds
  // is left alone.
  if (!format.contains('s')) format.replace(QRegularExpression("(m+)"), "\\1:ss");
  return format;
}

}  // namespace

std::filesystem::path PlatformHost::programFolder() { return platform::winpath::programFolder(); }

void PlatformHost::message(std::string_view title, std::string_view text) {
  platform::forms::msgBox(text, platform::forms::vbOKOnly, title);
}

void PlatformHost::sleep(std::uint32_t milliseconds) { platform::forms::blockingSleep(milliseconds); }

void PlatformHost::trace(std::string_view line) { platform::debugout::write(line); }

std::string PlatformHost::shortDate(int year, int month, int day) {
  // Qt gives an empty string for a date that does not exist.
  return QLocale().toString(QDate(year, month, day), shortDateFormat()).toStdString();
}

std::string PlatformHost::timeOfDay(int hour, int minute, int second) {
  return QLocale().toString(QTime(hour, minute, second), timeFormat()).toStdString();
}

std::string PlatformHost::decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

}  // namespace printtools
