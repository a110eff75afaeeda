// Logscope: shows the report of one device log named on the command line;
// further logs can be dropped on its windows.
#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <string>

#include "loganalyser/app/ClsLogscope.h"
#include "loganalyser/app/CommandLine.h"
#include "loganalyser/records/CurrencyFormat.h"
#include "loganalyser/records/NumberFormat.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  std::string command;
  // Joins the arguments with single blanks, so a path with blanks that the shell has split comes
  // back together.
  for (int i = 1; i < argc; ++i) command += (i > 1 ? " " : "") + std::string(argv[i]);
  const logscope::NamedLog named = logscope::fileFromCommandLine(command);
  if (!named.unreadable.empty()) {
    std::fprintf(stderr, "Logscope: cannot read the log %s\n", named.unreadable.c_str());
    return 1;
  }
  // Without a log to show the program ends successfully before it needs a display.
  if (!named.path) return 0;

  if (!platform::forms::prepareProgram("Logscope", platform::forms::Display::Required))
    return platform::forms::kNoDisplayExitStatus;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Logscope");
  const QLocale locale;
  // Both formats are set before the window is created, so the report is written with them.
  logscope::setNumberFormat({locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString(), 3});
  // Formatting 1.0 reveals the locale's layout: "€1.00" has the symbol in front without a blank,
  // "1,00 €" has it behind with one.
  const QString symbol = locale.currencySymbol(), shown = locale.toCurrencyString(1.0);
  logscope::setCurrencyFormat(
      {symbol.toStdString(), shown.startsWith(symbol), shown.contains(' ') || shown.contains(QChar(0xA0))});

  logscope::ClsLogscope logscope;
  logscope.ShowLogscope(*named.path);
  return app.exec();
}
