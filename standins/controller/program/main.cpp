// The controller service stand-in: listens on loopback on the two ports of
// its argument, answers with the simulated cash machine, and reads the
// customer's commands from standard input (see CustomerConsole.h).
#include <unistd.h>
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "platform/process/InputLines.h"
#include "standins/controller/BoardOptions.h"
#include "standins/controller/ControllerServer.h"
#include "standins/controller/CustomerConsole.h"
#include "standins/controller/ServiceArguments.h"

using namespace standins::controller;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::cerr << "TWarden: expected [board options] <HostPort>,<OfficePort>,<SecuritySeed>\n";
    return 2;
  }
  std::string error;
  const auto arguments = parseServiceArguments(argv[argc - 1], &error);
  if (!arguments) {
    std::cerr << "TWarden: " << error << "\n";
    return 2;
  }
  // Options before the service argument play a controller board (BoardOptions.h).
  const auto board = parseBoardOptions(std::vector<std::string>(argv + 1, argv + argc - 1), &error);
  MachineConfig config = MachineConfig::euro();
  if (!board || !applyBoardOptions(*board, config, &error)) {
    std::cerr << "TWarden: " << error << "\n";
    return 2;
  }

  ControllerServer server(config);
  applyBoardFaults(*board, server);
  server.setSeed(arguments->seed);
  if (!server.listen(arguments->hostPort, arguments->officePort)) {
    std::cerr << "TWarden: cannot listen: " << server.errorString().toStdString() << "\n";
    return 1;
  }
  std::cout << "TWarden listening on 127.0.0.1, host port " << server.hostPort() << ", office port "
            << server.officePort() << std::endl;

  CustomerConsole console(server, [](const std::string& line) { std::cout << line << std::endl; });
  QObject::connect(&console, &CustomerConsole::quitRequested, &app, &QCoreApplication::quit);

  // Standard input line by line; at its end the service goes on serving.
  platform::process::InputLines input(STDIN_FILENO, [&](const std::string& line) { console.feed(line); });
  return app.exec();
}
