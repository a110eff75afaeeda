// Every deliverable users get is built and starts: each program is run as
// the point of sale runs it, headless, in a point-of-sale folder of its own,
// until its first window (which the test plugin FirstWindowQuit closes at
// once), a message box (answered from an empty file, so the run ends there)
// or its end; each library is loaded and its class created or an export
// called.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/ClassRegistry.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

struct ProgramStart {
  const char* program;
  std::vector<std::string> arguments;
  int status;
  std::string shown;  // a line of what the program wrote to standard error
};

// What each start shows: its first window (title and name), its first box,
// or nothing, for a program that does its job and ends.
const std::vector<ProgramStart> kPrograms = {
    {"KOTPRINT", {}, 0, ""},
    {"TableSwap", {}, 0, ""},
    {"Imprime", {}, 3, "msgbox: title=\"Imprime\" text=\"Error 53\""},
    {"InvoicePrint", {}, 3, "msgbox: title=\"InvoicePrint\" text=\"Error 53\""},
    {"ListPrint", {}, 3, "msgbox: title=\"ListPrint\" text=\"Error 53\""},
    {"cajon", {}, 3, "msgbox: title=\"cajon\" text=\"Error 53\""},
    {"LayoutPrint", {}, 3, "msgbox: title=\"LayoutPrint\" text=\"Se ha producido el error '3021'"},
    {"PrinterScan", {}, 0, ""},
    {"BACKUP", {}, 0, "first window: \"\" maintenance::BackupFormClassWindow"},
    {"RESTORE", {}, 0, "first window: \"\" maintenance::RestoreWarningFormClassWindow"},
    {"NightSave", {}, 0, "first window: \"\" maintenance::NightSaveFormClassWindow"},
    {"SalesDump", {"VENTAS.ZIP"}, 0, "first window: \"SalesDump al cierre\""},
    {"PicUnpack", {}, 3, "msgbox: title=\"PicUnpack\" text=\"Ha ocurrido un error nº 6"},
    {"DishTiles", {"0001CAFE CON LECHE                "}, 0, "first window: \"\""},
    {"GroupTiles", {"01BEBIDAS                            "}, 0, "first window: \"\""},
    {"ROOMPLAN", {}, 0, "first window: \"Opciones de diseño de salón\""},
    {"Logscope", {"PAYOUT.LOG"}, 0, "first window: \"Vestrano - Analizador LOGs [PAYOUT.LOG]\""},
    {"Logscope", {"PAYOUT.LGO"}, 1, "Logscope: cannot read the log PAYOUT.LGO: No such file or directory"},
    {"Torvane", {}, 0, "first window: \"Torvane\" ctrlmanager::MainClassWindow"},
};

struct LibraryStart {
  const char* file;
  const char* progId;  // none: a library of plain exports
};

const std::vector<LibraryStart> kLibraries = {
    {"libTWardenV2.so", "TWardenLibV2.TWarden"},
    {"libTWLumoV2.so", "TWLumoV2.LumoTillwarden"},
    {"libFLATKEY.so", "FlatKey.BotonQLGrafico"},
    {"libHandLink.so", nullptr},
};

fs::path binFolder() { return std::getenv("TW_BIN_DIR"); }

std::set<std::string> listed(const std::string& names) {
  std::set<std::string> out;
  std::stringstream in(names);
  for (std::string name; std::getline(in, name, ',');) out.insert(name);
  return out;
}

// The folder the point of sale starts them in, on drive C:, with its
// databases, a file printer, a room for the designer, an outbox for the
// sales export and a log to analyse.
struct PointOfSaleFolder {
  testsupport::TestEnvironment env;
  fs::path folder = env.driveC() / "TPV";

  PointOfSaleFolder() {
    fs::create_directories(folder / "Bandeja_Salida");
    QProcess create;
    create.start(QString::fromStdString((binFolder() / "CreatePosDatabases").string()),
                 {QString::fromStdString(folder.string())});
    EXPECT_TRUE(create.waitForFinished(30000));
    EXPECT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    env.writeFile("printers/printers", "Cocina\n");
    env.writeFile("answers", "");
    env.writeFile("drive_c/TPV/SALON.DSG", "5,\"Terraza\"\r\n");
    env.writeFile("drive_c/TPV/PAYOUT.LOG", "a log of no device\r\n");
  }

  QProcessEnvironment variables() const {
    auto variables = QProcessEnvironment::systemEnvironment();
    variables.insert("TW_PROGRAM_FOLDER", QString::fromStdString(folder.string()));
    variables.insert("TW_FILE_PRINTERS", QString::fromStdString((env.root() / "printers").string()));
    variables.insert("TW_MESSAGEBOX_ANSWERS", QString::fromStdString((env.root() / "answers").string()));
    variables.insert("HOME", QString::fromStdString(env.root().string()));
    variables.insert("QT_QPA_PLATFORM", "offscreen");
    variables.insert("QT_PLUGIN_PATH", TW_TEST_PLUGINS);
    variables.insert("QT_QPA_GENERIC_PLUGINS", "firstwindowquit");
    return variables;
  }
};

TEST(Deliverables, TheListIsTheSuiteThatInstalls) {
  std::set<std::string> programs, libraries;
  for (const auto& p : kPrograms) programs.insert(p.program);
  for (const auto& l : kLibraries) libraries.insert(l.file);
  EXPECT_EQ(programs, listed(TW_SUITE_PROGRAMS));
  std::set<std::string> libraryFiles;
  for (const auto& name : listed(TW_SUITE_LIBRARIES)) libraryFiles.insert("lib" + name + ".so");
  EXPECT_EQ(libraries, libraryFiles);
  EXPECT_EQ(programs.size() + libraries.size(), 22u);
}

TEST(Deliverables, EachProgramStartsHeadless) {
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.program);
    ASSERT_TRUE(fs::is_regular_file(binFolder() / p.program)) << "not built";
    PointOfSaleFolder pos;
    QProcess program;
    program.setProcessEnvironment(pos.variables());
    program.setWorkingDirectory(QString::fromStdString(pos.folder.string()));
    QStringList arguments;
    for (const auto& a : p.arguments) arguments << QString::fromStdString(a);
    program.start(QString::fromStdString((binFolder() / p.program).string()), arguments);
    ASSERT_TRUE(program.waitForFinished(60000)) << "still running, or it did not start";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), p.status) << errors;
    EXPECT_NE(errors.find(p.shown), std::string::npos) << errors;
  }
}

TEST(Deliverables, EachLibraryLoadsAndServes) {
  for (const auto& l : kLibraries) {
    SCOPED_TRACE(l.file);
    const fs::path file = binFolder() / l.file;
    ASSERT_TRUE(fs::is_regular_file(file));
    if (l.progId) {
      platform::automation::ErrorInfo error;
      const auto object = platform::automation::createObject(l.progId, error);
      ASSERT_TRUE(object) << error.description;
      EXPECT_FALSE(object->typeInfo().members.empty());
      continue;
    }
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Version = int32_t (*)(char**);
    const auto version = reinterpret_cast<Version>(dlsym(library, "Dll_GetDllVersion"));
    ASSERT_NE(version, nullptr) << dlerror();
    char text[16] = {};
    char* buffer = text;
    EXPECT_EQ(version(&buffer), 7);
    EXPECT_STREQ(text, "QN 5.02");
    dlclose(library);
  }
}

}  // namespace
