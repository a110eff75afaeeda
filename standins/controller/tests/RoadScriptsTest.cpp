// The console scripts of the money windows' roads (roads/*.road) and the
// console command they need for the max-coins question.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>
#include <sstream>

#include "standins/controller/ControllerServer.h"
#include "standins/controller/CustomerConsole.h"
#include "standins/controller/tests/RawClient.h"
#include "wire/Codes.h"

using namespace standins::controller;
using standins::controller::testing::RawClient;

namespace {

constexpr std::int32_t kSeed = 7654321;

// The command words the console's help names.
std::set<std::string> consoleCommands(ControllerServer& server) {
  std::vector<std::string> out;
  CustomerConsole console(server, [&out](const std::string& line) { out.push_back(line); });
  console.feed("help");
  std::set<std::string> words;
  std::istringstream help(out.at(0));
  for (std::string part; std::getline(help, part, '|');) {
    std::istringstream first(part);
    std::string word;
    if (first >> word) words.insert(word);
  }
  return words;
}

// Every line of every road is a command the console knows, so a script
// cannot fall behind the console.
TEST(RoadScriptsTest, EveryLineIsAConsoleCommand) {
  ControllerServer server;
  const std::set<std::string> commands = consoleCommands(server);
  ASSERT_TRUE(commands.count("coin") && commands.count("await") && commands.count("maxcoins"));
  const QStringList roads = QDir(TW_ROADS_DIR).entryList({"*.road"}, QDir::Files);
  EXPECT_GE(roads.size(), 10);
  for (const QString& name : roads) {
    QFile file(QString(TW_ROADS_DIR) + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    bool commented = false;
    int number = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
      ++number;
      const std::string text = line.trimmed().toStdString();
      if (text.empty()) continue;
      if (text.front() == '#') {
        commented = true;
        continue;
      }
      const std::string word = text.substr(0, text.find(' '));
      EXPECT_TRUE(commands.count(word)) << name.toStdString() << ":" << number << ": " << text;
    }
    EXPECT_TRUE(commented) << name.toStdString() << " does not say which window to open";
  }
}

// "maxcoins" sets the most coins a change pays without asking: above it
// the machine asks ("$103") and waits; the client's mirror is told.
TEST(RoadScriptsTest, MaxCoinsMakesTheChangeAsk) {
  ControllerServer server;
  server.setSeed(kSeed);
  ASSERT_TRUE(server.listen());
  std::vector<std::string> out;
  CustomerConsole console(server, [&out](const std::string& line) { out.push_back(line); });
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  console.feed("maxcoins 300");
  EXPECT_EQ(out.back().substr(0, 27), "usage error in \"maxcoins\"; ");
  console.feed("maxcoins 2");
  EXPECT_EQ(server.machine().property(wire::P_MaxCoins), 2);
  EXPECT_EQ(client.frame().substr(0, 4), "$66|");
  client.send("$39|0#$42|492|1#");
  ASSERT_TRUE(server.waitUntil([&] { return server.machine().state() == 2; }));
  console.feed("note 500");
  EXPECT_TRUE(server.machine().pendingQuestion());
  EXPECT_NE(std::find(out.begin(), out.end(), "<- $103|1,2,5|1,1,1#"), out.end());
}

}  // namespace
