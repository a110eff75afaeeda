/*
 * Checks how TrasladarComandas moves pending lines from Comancenpre to the work table
 * TransiComancenpre, adding a copy for each valid repeat centre. The fixture fills two databases,
 * one connection with the second file attached serves the move, and the result is read back
 * through the fixture's own connections. Centres go in before lines, because a line takes its
 * printer columns from the centres already added.
 */
#include <gtest/gtest.h>

#include "kitchenprint/core/PendingLines.h"
#include "kitchenprint/tests/PointOfSale.h"
#include "kitchenprint/tests/RecordingHost.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;

using platform::errors::RunTimeError;

namespace {

// The work table's file with the pending lines' attached, as the move takes them.
std::unique_ptr<platform::jet::Database> bothFiles(PointOfSale& pv) {
  RunTimeError error;
  auto both = platform::jet::DBEngine::openDatabase(pv.transiFile(), error);
  EXPECT_TRUE(both && both->attach(pv.datosFile(), error)) << error.description;
  return both;
}

// Centres of the work-table rows a move makes from one line of centre 1.
std::vector<int64_t> centresAfterMove(const std::function<void(PointOfSale&)>& prepare) {
  testsupport::TestEnvironment env;
  PointOfSale pv(env.programFolder());
  prepare(pv);
  pv.addLine(Line{});
  RunTimeError error;
  RecordingHost host;
  auto both = bothFiles(pv);
  auto comancenpre = both->openRecordset("SELECT * FROM Comancenpre ORDER BY Centro", error);
  auto work = both->openRecordset("SELECT * FROM TransiComancenpre", error);
  EXPECT_TRUE(TrasladarComandas(*comancenpre, *work, *both, host, error)) << error.description;
  // The move must also empty the source table, however many rows it made from the line.
  EXPECT_TRUE(pv.rows(pv.datos(), "Comancenpre").empty());
  std::vector<int64_t> centres;
  // The expected lists depend on this order: the original row first, then its copies in the order
  // of the repeat columns.
  for (auto& row : pv.rows(pv.transi(), "SELECT * FROM TransiComancenpre ORDER BY [Nº registro]"))
    centres.push_back(std::get<int64_t>(row["Centro"].data()));
  return centres;
}

Centre centre(int code, Value r1 = {}, Value r2 = {}, Value r3 = {}) {
  Centre c;
  c.code = code;
  c.description = "Centro " + std::to_string(code);
  c.repeat[0] = r1;
  c.repeat[1] = r2;
  c.repeat[2] = r3;
  return c;
}

TEST(PendingLines, RepetitionColumns) {
  struct Case {
    const char* name;
    std::vector<Centre> centres;
    std::vector<int64_t> expected;
  };
  // The line is always of centre 1, so each list starts with 1. With repeats null, 9 and 2, code 9
  // has no centre and is passed over, yet 2 still gives a copy. Centre 2 repeating in 3 adds
  // nothing, since copies are not repeated again. Repeats 1, 2, 2 give three copies, duplicates
  // included.
  const Case cases[] = {
      {"no repetition", {centre(1, Value(), "")}, {1}},
      {"a text that reads 7", {centre(1, " 7 "), centre(7)}, {1, 7}},
      {"a word", {centre(1, "siete"), centre(7)}, {1}},
      {"a code without a centre, the third one counts", {centre(1, Value(), 9, 2), centre(2)}, {1, 2}},
      {"one level deep", {centre(1, 2), centre(2, 3), centre(3)}, {1, 2}},
      {"its own centre and repeats", {centre(1, 1, 2, 2), centre(2)}, {1, 1, 2, 2}},
      {"a line without a centre row", {centre(5, 1)}, {1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centresAfterMove([&](PointOfSale& pv) {
                for (const auto& x : c.centres) pv.addCentre(x);
              }),
              c.expected)
        << c.name;
  }
}

TEST(PendingLines, ACopyTakesTheTargetsPrinterAndTheLinesOrder) {
  testsupport::TestEnvironment env;
  PointOfSale pv(env.programFolder());
  Centre one = centre(1, 2);
  Centre two = centre(2);
  two.port = "C:\\BARRA.TXT";
  // The null in second place shows that a gap in the sequence is copied as null and does not shift
  // the 109 after it.
  two.cutSequence = {27, Value(), 109, 0, 0};
  pv.addCentre(one);
  pv.addCentre(two);
  Line l;
  l.description = "Café solo";
  l.course = 3;
  l.diners = 4;
  pv.addLine(l);
  RunTimeError error;
  RecordingHost host;
  auto both = bothFiles(pv);
  auto comancenpre = both->openRecordset("Comancenpre", error);
  auto work = both->openRecordset("TransiComancenpre", error);
  ASSERT_TRUE(TrasladarComandas(*comancenpre, *work, *both, host, error)) << error.description;
  auto rows = pv.rows(pv.transi(), "SELECT * FROM TransiComancenpre ORDER BY [Nº registro]");
  ASSERT_EQ(rows.size(), 2u);
  auto& copy = rows[1];
  EXPECT_EQ(copy["Descripción centro"], Value("Centro 2"));
  EXPECT_EQ(copy["Puerto impresora"], Value("C:\\BARRA.TXT"));
  EXPECT_TRUE(copy["Secuencia corte 2"].isNull());
  EXPECT_EQ(copy["Secuencia corte 3"], Value(109));
  EXPECT_EQ(copy["Descripción plato"], Value("Café solo"));
  EXPECT_EQ(copy["Orden servicio"], Value(3));
  EXPECT_EQ(copy["Comensales"], Value(4));
  EXPECT_EQ(copy["Hora"], Value("2026-12-15 13:05:00"));
  // The original row keeps the port of centre 1; only the copy takes that of centre 2.
  EXPECT_EQ(rows[0]["Puerto impresora"], Value("LPT1"));
}

}  // namespace
