// The ROOMPLAN program itself, started as a child process on the offscreen
// platform, its message boxes answered from a file: the start-up refusals end
// it with their box on standard error and a failing exit status.
#include <QProcess>

#include "roomplan/core/HandOver.h"
#include "roomplan/tests/app/DesignerFixture.h"

namespace roomplan::testing {
namespace {

class ProgramTest : public DesignerFixture {};

TEST_F(ProgramTest, AStartThatCannotReadItsRoomEndsAfterTheBox) {
  struct Case {
    const char* handOver;  // none: no SALON.DSG
    std::string shown;
  };
  const Case cases[] = {{"123,\"Terraza\"\r\n", invalidRoomMessage("123")},
                        {nullptr, "Se ha producido el error '53' en tiempo de ejecución"}};
  const auto answers = world.writeFile("answers", "OK\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::filesystem::remove(world.programFolder() / "SALON.DSG");
    if (c.handOver) writeHandOver(c.handOver);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TW_MESSAGEBOX_ANSWERS", QString::fromStdString(answers.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("TW_BIN_DIR") + "/ROOMPLAN", {});
    ASSERT_TRUE(program.waitForFinished(30000));
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << err;
    EXPECT_NE(err.find("msgbox: title=\"ROOMPLAN\" text=\"" + c.shown), std::string::npos) << err;
    EXPECT_NE(err.find("answer=OK"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace roomplan::testing
