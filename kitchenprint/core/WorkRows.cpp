/*
 * Turns record-set rows into the typed values that printing needs, stopping at the first value it
 * cannot use. The line reader looks its columns up once, when built, and keeps a reference to the
 * record set, which must therefore outlive it. Centre settings are read by column name at each
 * call instead.
 */
#include "kitchenprint/core/WorkRows.h"

namespace kitchenprint {

WorkLineReader::WorkLineReader(const Recordset& rs) : rs_(rs), cutSequence_("Secuencia corte", rs) {
  for (size_t i = 0; i < kLineColumns; ++i) indexes_[i] = rs.fieldIndex(kLineColumnNames[i]);
}

bool WorkLineReader::read(WorkLine& l, RunTimeError& e) const {
  const Recordset& rs = rs_;
  // The chain stops at the first column that fails, with the fields before it already overwritten,
  // so a line is not to be used after false.
  if (!(readInt16(rs, column(kCentre), l.centre, e) && readInt16(rs, column(kRoom), l.room, e) &&
        readInt16(rs, column(kTable), l.table, e) && readText(rs, column(kCentreDescription), l.centreDescription, e) &&
        readText(rs, column(kPort), l.port, e) && readText(rs, column(kSerialSettings), l.serialSettings, e) &&
        readInt16(rs, column(kFeedAfter), l.feedAfter, e) && readInt16(rs, column(kFeedBefore), l.feedBefore, e) &&
        readInt16(rs, column(kCut), l.cut, e) && readSequence(rs, cutSequence_, l.cutSequence, e) &&
        readText(rs, column(kDish), l.dish, e) && readDouble(rs, column(kUnits), l.units, e) &&
        readInt16(rs, column(kWaiter), l.waiter, e) && readTimeOfDay(rs, column(kTime), l.time, e) &&
        readInt16(rs, column(kDirect), l.direct, e) && readTextOrNull(rs, column(kPrinter), l.printer, e) &&
        readText(rs, column(kFont), l.font, e) && readInt16(rs, column(kCourse), l.course, e) &&
        readInt16OrNull(rs, column(kDiners), 0, l.diners, e)))
    return false;
  // Headings exist for courses 0 to 6: 6 passes, 7 ends in error 9.
  if (l.course > 6) {
    e = platform::errors::runTimeError(platform::errors::kSubscriptOutOfRange);
    return false;
  }
  return true;
}

bool readCentreSettings(const Recordset& rs, CentreSettings& c, RunTimeError& e) {
  // The sequences are read even when doubleHeight and buzzer are 0, so a bad value fails there
  // too.
  return readInt16(rs, "DobleAltura", c.doubleHeight, e) && readInt16(rs, "AperturaZumbador", c.buzzer, e) &&
         readSequence(rs, "Secuencia DobleAltura", c.doubleHeightOn, e) &&
         readSequence(rs, "Secuencia AperturaZumbador", c.buzzerSequence, e) &&
         readSequence(rs, "Secuencia DesactivaDobleAltura", c.doubleHeightOff, e);
}

}  // namespace kitchenprint
