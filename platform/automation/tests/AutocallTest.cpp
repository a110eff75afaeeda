/*
 * Runs the built autocall program as a child process and checks what it prints and how it exits.
 * The helper feeds it a script and returns exit code, output lines and error text in a Session,
 * which each test compares with what the script should give. Where whole outputs are compared,
 * order counts too, which pins the place of event lines among call lines.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "platform/errors/RunTimeError.h"

namespace {

struct Session {
  // Stays -1 for a run that did not finish in time.
  int exitCode = -1;
  QStringList out;
  QString err;
};

// Runs the built autocall with a script on its standard input; it finds the
// sample class through the server table beside it.
Session autocall(const QString& progId, const QByteArray& script) {
  QProcess process;
  auto env = QProcessEnvironment::systemEnvironment();
  env.remove("TW_AUTOMATION_SERVERS");
  process.setProcessEnvironment(env);
  process.start(QString::fromLocal8Bit(qgetenv("TW_BIN_DIR")) + "/autocall", {progId});
  process.write(script);
  // A session ends when its input does; with the channel left open it would wait for more lines
  // until the timeout.
  process.closeWriteChannel();
  Session run;
  if (!process.waitForFinished(20000)) {
    process.kill();
    return run;
  }
  run.exitCode = process.exitCode();
  // Skipping empty parts drops the piece after the final newline.
  run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// The lines share one object, so each sees the state the earlier ones left. The text "100" put
// into Total comes back as a number, without quotes. After SetError 300, ErrorCode cannot be read
// as a Byte, so its field shows error 6 there and again on the line for Nope. The exit code is
// still 0: errors raised by calls are results, not bad lines.
TEST(AutocallTest, CallsPrintResultsInOutValuesAndTheErrorFields) {
  const Session run = autocall("AutomationTest.Till",
                               "Add 5\n"
                               "add -1 7\n"
                               "Add 2 0, 3\n"
                               "Total = \"100\"\n"
                               "TOTAL\n"
                               "Mode = TM_All\n"
                               "Greet \"Ana \"\"la\"\"\" Empty True\n"
                               "' a comment, then a blank line\n"
                               "\n"
                               "Add 1 0 300\n"
                               "SetError 300 \"beyond a Byte\"\n"
                               "Nope\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList expected{
      "event Totalled(5)",
      "Add -> True NewTotal=5 ErrorCode=0 ErrorDescription=",
      "Add -> False NewTotal=7 ErrorCode=39 ErrorDescription=Invalid Value",
      "event Totalled(11)",
      "Add -> True NewTotal=11 ErrorCode=0 ErrorDescription=",
      "Total -> Empty ErrorCode=0 ErrorDescription=",
      "Total -> 100 ErrorCode=0 ErrorDescription=",
      "Mode -> Empty ErrorCode=0 ErrorDescription=",
      "Greet -> True Greeting=\"HOLA Ana \"\"la\"\"\" ErrorCode=0 ErrorDescription=",
      "Add -> Error 6 \"Desbordamiento\" NewTotal=0 ErrorCode=0 ErrorDescription=",
      "SetError -> Empty ErrorCode=Error 6 \"Desbordamiento\" ErrorDescription=beyond a Byte",
      "Nope -> Error 438 \"El objeto no admite esta propiedad o método\" ErrorCode=Error 6 \"Desbordamiento\" "
      "ErrorDescription=beyond a Byte",
  };
  EXPECT_EQ(run.out, expected);
}

// Add has an in/out parameter, yet no NewTotal is printed: runCall shows such values only when the
// argument count fits the member.
TEST(AutocallTest, MoreArgumentsThanTheMemberTakesGiveOnlyError450) {
  const Session run = autocall("AutomationTest.Till", "Add 1 2 3 4\nTotal 1 2 3 4 5 6\nRing 1 2 3 4 5 6 7 8\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString refused = " -> Error 450 \"" +
                          QString::fromStdString(platform::errors::describe(platform::errors::kWrongArgumentCount)) +
                          "\" ErrorCode=0 ErrorDescription=";
  EXPECT_EQ(run.out, (QStringList{"Add" + refused, "Total" + refused, "Ring" + refused}));
}

// The first ring comes while Ring itself runs and so precedes its result; the other two arrive
// while `wait 300` holds Total back. The wait has to be long enough for both.
TEST(AutocallTest, EventsArriveBetweenCallsAndDuringWaits) {
  const Session run = autocall("AutomationTest.Till", "Ring 3 20\nwait 300\nTotal\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, (QStringList{"event Rang(1, \"ring 1\")",
                                  "Ring -> Empty ErrorCode=0 ErrorDescription=", "event Rang(2, \"ring 2\")",
                                  "event Rang(3, \"ring 3\")", "Total -> 0 ErrorCode=0 ErrorDescription="}));
}

// The first four lines fail in four ways: an unknown bare word, an open quote, a wait without a
// number and a put with two values. The last still runs, and its 0 shows that the refused put
// changed nothing.
TEST(AutocallTest, LinesItCannotReadAreReportedAndSkipped) {
  const Session run = autocall("AutomationTest.Till", "Add 1 Foo\nGreet \"open\nwait soon\nTotal = 1 2\nTotal\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, QStringList{"Total -> 0 ErrorCode=0 ErrorDescription="});
  EXPECT_TRUE(run.err.contains("line 1: unknown name Foo"));
  EXPECT_TRUE(run.err.contains("line 2: text without its closing quote"));
  EXPECT_TRUE(run.err.contains("line 3: wait takes a number of milliseconds"));
  EXPECT_TRUE(run.err.contains("line 4: a property put takes one value"));
}

// A value written where an output stands, as "Charge 12,50" puts 50 into
// the charge's first output, is refused before anything is called: the line
// is reported and skipped as a line with an unknown name is. An output may
// be left out, or its place held with Empty; an in/out parameter takes a
// value.
TEST(AutocallTest, AValueWhereAnOutputStandsIsRefusedAndNothingIsCalled) {
  // False is refused like 5 and "Hola", since valuedOutput lets only Empty through. The 7 in the
  // last line is accepted because NewTotal is in/out, and the call overwrites it with 2.
  const Session run = autocall("AutomationTest.Till",
                               "Greet \"Ana\" \"Hola\"\n"
                               "Greet \"Ana\",5,True\n"
                               "Greet \"Ana\" False\n"
                               "Greet \"Ana\"\n"
                               "Greet \"Ana\" Empty True\n"
                               "Add 2 7\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out.join('\n').toStdString(),
            "Greet -> True Greeting=\"Hola Ana\" ErrorCode=0 ErrorDescription=\n"
            "Greet -> True Greeting=\"HOLA Ana\" ErrorCode=0 ErrorDescription=\n"
            "event Totalled(2)\n"
            "Add -> True NewTotal=2 ErrorCode=0 ErrorDescription=")
      << run.err.toStdString();
  for (const int line : {1, 2, 3})
    EXPECT_TRUE(run.err.contains(QString("line %1: Greet: Greeting is an output").arg(line))) << run.err.toStdString();
  // The exact count shows that the last three lines drew no complaint.
  EXPECT_EQ(run.err.count("autocall: line"), 3) << run.err.toStdString();
}

// main returns before it creates an object, so the script goes unread. Help that was asked for
// goes to standard output with 0; an unknown option gets the same text on the error stream with 1.
TEST(AutocallTest, OptionsAreNotTakenForAClass) {
  const Session help = autocall("--help", "Total\n");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.value(0).startsWith("usage: autocall PROGID")) << help.out.join('\n').toStdString();
  const Session unknown = autocall("--total", "Total\n");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.out.isEmpty());
  EXPECT_TRUE(unknown.err.startsWith("usage: autocall PROGID")) << unknown.err.toStdString();
}

// Without an object no session starts and no line runs; exit code 1 keeps this apart from the 2
// for unreadable lines.
TEST(AutocallTest, AClassThatCannotBeCreatedEndsWithItsReason) {
  const Session run = autocall("Nobody.Here", "Total\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(run.err.contains("El componente ActiveX no puede crear el objeto: Nobody.Here")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("error 429"));
}

}  // namespace
