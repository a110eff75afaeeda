/*
 * Runs the unattended maintenance tools against a throwaway point of sale and checks exit status,
 * messages, archive contents and the copy ring. The typical test walks a table of cases: it fills
 * a PointOfSale, spoils one thing, starts NightSave or SalesDump, then reads back the archive and
 * the row in SEGURIDAD.MDB. Programs start in one of two ways: through runProgram, or through
 * runAsCron as an ordinary user with a stripped environment and the output in a file. Under
 * runAsCron the order matters, since permissions are opened first and the spoiling comes after.
 * Other tests drive the slot arithmetic and the forms directly, inside the test process.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "maintenance/app/NightSaveForm.h"
#include "maintenance/app/PicUnpackForms.h"
#include "maintenance/app/SalesDumpForm.h"
#include "maintenance/core/CopySlots.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/jet/DataControl.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "standins/posdb/MaintenanceDatabases.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;
using namespace maintenance_test;

namespace {

// Today's date moved by offset days, as ISO text: on 2026-03-01, day(-1) is "2026-02-28". Expected
// rows need it because the programs stamp the ring with the date of the real clock.
std::string day(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString(); }

// NUMEROCOPIAS, COPIAACTUAL, ULTIMACOPIA of the ring's row, joined by "|".
std::string ringRow(const fs::path& folder) {
  platform::jet::DataControl data;
  data.setDatabaseName(folder / "SEGURIDAD.MDB");
  data.setRecordSource("SELECT * FROM SEGURIDAD");
  platform::jet::RunTimeError error;
  // "error" equals no expected row, so a ring database that cannot be read fails the caller's
  // comparison instead of ending the test run.
  if (!data.refresh(error)) return "error";
  platform::jet::Value ringSize, current, last;
  data.recordset().field("NUMEROCOPIAS", ringSize, error);
  data.recordset().field("COPIAACTUAL", current, error);
  data.recordset().field("ULTIMACOPIA", last, error);
  return ringSize.textOr("") + "|" + current.textOr("") + "|" + last.textOr("");
}

// Keeps the order and the repeats of the archive, so comparing with a fixed list also checks the
// sequence of entries and that nothing extra was packed.
std::vector<std::string> entryNames(const fs::path& archive) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : zipctl_test::readArchive(archive)) names.push_back(name);
  return names;
}

// A tool that cron starts, and what it says around "<folder>: <cause>" when
// its temp folder takes no copy.
struct CronTool {
  // File name of the program in the folder that TW_BIN_DIR names.
  const char* program;
  std::vector<std::string> arguments;
  // The tests on the temp folder search the output for before + folder + ": " + cause + after as
  // one string. SalesDump's ".\n" in after thus also pins that the line ends right behind the
  // cause.
  std::string before, after;
  const char* archive;  // below the program folder
};

// The point of sale open to nobody, who runs the tools as a user's cron
// job; the home of that job.
fs::path openToCron(const PointOfSale& pos) {
  // Made before the permission walk below, so that the outbox is opened to the job's user as well.
  fs::create_directories(pos.folder() / "Bandeja_Salida");
  const fs::path home = pos.env.root() / "home";
  fs::create_directories(home);
  // The root itself ends as 0755: the job's user can pass through it but can create nothing
  // directly in it. That is why files and folders the job writes to are made for it beforehand.
  fs::permissions(pos.env.root(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  // Only what exists now is opened, so anything a test creates later needs its own fs::permissions
  // call, and a folder meant to stay closed must be made after this. Links are passed over because
  // fs::permissions follows them and would change the target.
  for (const auto& entry : fs::recursive_directory_iterator(pos.env.root()))
    if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::all);
  return home;
}

// A temp folder of the test's that the cron job's user may write in.
fs::path tempForCron(const PointOfSale& pos) {
  const fs::path temp = pos.env.root() / "temp";
  fs::create_directories(temp);
  // Set outright, because create_directories applies the umask and openToCron's walk is already
  // over.
  fs::permissions(temp, fs::perms::all);
  return temp;
}

// Runs the tool as cron runs the job (no display, no terminal, nobody to
// answer the box) with TMPDIR at `temp`, as nobody; what it says goes to `said`.
testsupport::ProgramEnd runAsCron(const CronTool& tool, const fs::path& temp, const fs::path& home,
                                  const fs::path& said) {
  // A nullopt stands for a variable the job must not have. Dropping TW_MESSAGEBOX_ANSWERS matters
  // most: with it, the box would find an answer that a real night's job never gets.
  const Variables cron({{"TMPDIR", temp.string()},
                        {"HOME", home.string()},
                        {"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"QT_QPA_PLATFORM", std::nullopt},
                        {"TW_MESSAGEBOX_ANSWERS", std::nullopt},
                        {"FONTCONFIG_FILE", std::nullopt},
                        {"XDG_CACHE_HOME", std::nullopt},
                        {"XDG_RUNTIME_DIR", std::nullopt}});
  // TW_BIN_DIR has to be set, since a path cannot be built from the null that getenv returns
  // otherwise.
  std::vector<std::string> words{(fs::path(std::getenv("TW_BIN_DIR")) / tool.program).string()};
  words.insert(words.end(), tool.arguments.begin(), tool.arguments.end());
  // The bound of 60 seconds turns a tool that waits for an answer into a failed check rather than
  // a stuck test. Callers compare the status with kChildNotSetUp first, to skip where no other
  // user can be run as.
  return testsupport::runBounded(words, said, std::chrono::seconds(60), testsupport::RunAs::OrdinaryUser);
}

}  // namespace

// Each row is a run of days: the slot chosen for one day goes back in as the current slot for the
// next, and the day as the last one. A ring of 3 at slot 3 gives 1 on the 15th, 1 again on the
// same date, then 2, 3, and back to 1. A ring of 0 gives slot 1 whatever the current slot was.
TEST(CopySlots, TheRingMovesOnEachNewDayAndNamesItsArchives) {
  struct Day {
    const char* today;
    int16_t slot;
  };
  struct Case {
    int32_t ringSize;
    int16_t current;
    std::vector<Day> days;
  } cases[] = {
      {3, 3, {{"2026-12-15", 1}, {"2026-12-15", 1}, {"2026-12-16", 2}, {"2026-12-17", 3}, {"2026-12-18", 1}}},
      {0, 4, {{"2026-12-15", 1}, {"2026-12-16", 1}}},
      {12, 10, {{"2026-12-15", 11}, {"2026-12-16", 12}, {"2026-12-17", 1}}},
      {3, 1, {{"2026-12-13", 2}}},  // the clock set back a day is a new day too
  };
  for (const auto& c : cases) {
    // The day before most rows begin, so their first day already counts as new. The row that
    // starts on the 13th lies before it, which is how the clock set back is played.
    std::string last = "2026-12-14";
    int16_t current = c.current;
    for (const auto& d : c.days) {
      current = maintenance::chooseSlot(c.ringSize, current, last, d.today);
      last = d.today;
      EXPECT_EQ(current, d.slot) << c.ringSize << " slots, " << d.today;
    }
  }
  // Slot 10 is the odd one: its archive is COPIA000.ZIP, while 11 and 12 carry their own numbers.
  // A ring of 12 still has twelve different names.
  const std::pair<int16_t, const char*> names[] = {
      {1, "COPIA001.ZIP"}, {9, "COPIA009.ZIP"}, {10, "COPIA000.ZIP"}, {11, "COPIA011.ZIP"}, {12, "COPIA012.ZIP"}};
  for (const auto& [slot, name] : names) EXPECT_EQ(maintenance::slotArchiveName(slot), name);
}

// The ring may only move once the archive is written. In the blocked case slot 2 is due, its
// archive fails, and the row stays "3|1|" with yesterday's date, so the next run would choose slot
// 2 again. In the case of the same day the slot stays at 2.
TEST(NightSave, WritesTheSlotsArchiveAndMovesTheRingOnlyAfterASuccess) {
  struct Case {
    const char* what;
    // The ring as it stands before the run. With 12 and 10 and a last copy of yesterday, the run
    // must write slot 11 and leave "12|11|" and today.
    int ringSize, current;
    std::string last;
    const char* archive;
    std::string row;  // afterwards
    bool blocked;     // the slot's archive name is taken by a folder
  } cases[] = {
      {"ring of 3 after its last slot", 3, 3, day(-1), "COPIA001.ZIP", "3|1|" + day(0), false},
      {"ring of 0", 0, 5, day(-1), "COPIA001.ZIP", "0|1|" + day(0), false},
      {"same day again", 3, 2, day(0), "COPIA002.ZIP", "3|2|" + day(0), false},
      {"ring of 12 past slot 10", 12, 10, day(-1), "COPIA011.ZIP", "12|11|" + day(0), false},
      {"clock set back", 3, 1, day(1), "COPIA002.ZIP", "3|2|" + day(0), false},
      {"archive cannot be written", 3, 1, day(-1), "COPIA002.ZIP", "3|1|" + day(-1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointOfSale pos;
    pos.fill();
    // fill() already leaves a ring database, which has to go before createCopyRing makes one with
    // this case's values.
    fs::remove(pos.folder() / "SEGURIDAD.MDB");
    platform::jet::RunTimeError error;
    ASSERT_TRUE(standins::posdb::createCopyRing(pos.folder(), c.ringSize, c.current, c.last, error));
    // A folder under the archive's name cannot be replaced by a file, so writing fails whatever
    // rights the test runs with.
    if (c.blocked) fs::create_directories(pos.folder() / c.archive);
    std::string errors;
    const int status = runProgram("NightSave", {}, {}, &errors);
    // Checked ahead of the branch below because it holds for both outcomes: moved after a success,
    // untouched after a failure.
    EXPECT_EQ(ringRow(pos.folder()), c.row);
    if (c.blocked) {
      EXPECT_NE(status, 0);
      EXPECT_NE(errors.find(std::string("NightSave: ") + c.archive), std::string::npos) << errors;
      continue;
    }
    EXPECT_EQ(status, 0) << errors;
    // The exact list also pins what stays out: SEGURIDAD.MDB and DatosEXP.mdb lie in the same
    // folder and are not packed.
    EXPECT_EQ(entryNames(pos.folder() / c.archive),
              (std::vector<std::string>{"TPV/PXDatos.MDB", "TPV/PXTransi.MDB", "TPV/IMGGRU/01.BMP",
                                        "TPV/IMGPLA/0001.BMP", "TPV/IMGPLA/0002.BMP"}));
  }
}

TEST(SalesDump, PacksTheExportUnderTheNameOfItsCommandLine) {
  struct Case {
    const char* what;
    // The words are joined by a space into one name: "ventas" and "15.zip" must give "ventas
    // 15.zip", as an unquoted name with a space reaches the program in pieces.
    std::vector<std::string> arguments;
    // Runs after the point of sale is filled and the outbox made, so a case can take away just the
    // thing it is about.
    std::function<void(const PointOfSale&)> prepare;
    // 0 for an archive written, 1 for a failure while doing the work, 2 for a name refused.
    int status;
    // Compared with the box as it is written to the error output, inside text="...". Quotes within
    // the message are escaped there, hence the backslash before each quote in the expected names.
    std::string box;  // the message shown, if any, as it begins
  } cases[] = {
      {"a good name", {"ventas", "15.zip"}, [](const PointOfSale&) {}, 0, ""},
      {"no export database",
       {"ventas.zip"},
       [](const PointOfSale& p) { fs::remove(p.folder() / "DatosEXP.mdb"); },
       1,
       "Ha ocurrido un error nº 1"},
      {"no outbox",
       {"ventas.zip"},
       [](const PointOfSale& p) { fs::remove_all(p.folder() / "Bandeja_Salida"); },
       1,
       "Ha ocurrido un error nº 4"},
      {"a name with a separator",
       {"../ventas.zip"},
       [](const PointOfSale&) {},
       2,
       "El nombre del archivo de exportación no es válido: \\\"../ventas.zip\\\""},
      {"no name", {}, [](const PointOfSale&) {}, 2, "El nombre del archivo de exportación no es válido: \\\"\\\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointOfSale pos;
    pos.fill();
    fs::create_directories(pos.folder() / "Bandeja_Salida");
    c.prepare(pos);
    // One answer is enough, as the failing cases show a box and the good one must show none.
    const fs::path answers = pos.env.writeFile("answers", "OK\n");
    std::string errors;
    EXPECT_EQ(runProgram("SalesDump", c.arguments, {"TW_MESSAGEBOX_ANSWERS=" + answers.string()}, &errors), c.status)
        << errors;
    if (c.box.empty()) {
      EXPECT_EQ(errors.find("msgbox:"), std::string::npos) << errors;
      const auto entries = zipctl_test::readArchive(pos.folder() / "Bandeja_Salida" / "ventas 15.zip");
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].first, "DatosEXP.mdb");
      EXPECT_EQ(entries[0].second, testsupport::TestEnvironment::readFile(pos.folder() / "DatosEXP.mdb"));
    } else {
      EXPECT_NE(errors.find("text=\"" + c.box), std::string::npos) << errors;
      // "../ventas.zip" counted from the outbox would land in the program folder, so that is where
      // a name wrongly accepted would leave its file.
      EXPECT_FALSE(fs::exists(pos.folder() / "ventas.zip"));
    }
  }
}

// Each failure keeps its number and names what could not be done, the
// archive and the folder, and why: the system's words where it has them.
TEST(PicUnpack, MakesTheFoldersUnpacksBothArchivesAndTellsWhatFailed) {
  // Not each state is written for both archives: kUnsafe and kEmpty take effect for the groups
  // only, kBroken for the dishes only. Any other pairing leaves that archive absent, just as kNone
  // does.
  enum Archive { kNone, kGood, kUnsafe, kBroken, kEmpty };
  const std::string failed = "Ha ocurrido un error nº ";
  const std::string unpacking = " al descomprimir imágenes de grupos y comandas: no se ha podido descomprimir ";
  // Builds the whole text of the box, since the test compares it entire and not by its beginning.
  // The archive and the folder it unpacks into share the stem IMGGRFUEN.
  const auto groupsFailed = [&](const fs::path& at, int number, const std::string& why) {
    return failed + std::to_string(number) + unpacking + (at / "IMGGRFUEN.zip").string() + " en " +
           (at / "IMGGRFUEN").string() + ". " + why;
  };
  // Serves two cases. With both archives absent, the one box expected is still the one about the
  // groups.
  const auto groupsMissing = [&](const fs::path& at) {
    return groupsFailed(at, 6,
                        (at / "IMGGRFUEN.zip").string() + ": " +
                            std::make_error_code(std::errc::no_such_file_or_directory).message() + ".");
  };
  struct Case {
    const char* what;
    Archive groups, dishes;
    bool carnesTaken;                                 // a file where the group archive needs its folder carnes
    std::function<std::string(const fs::path&)> box;  // null: none
  } cases[] = {
      {"both archives", kGood, kGood, false, nullptr},
      {"empty folder", kNone, kNone, false, groupsMissing},
      {"group archive missing", kNone, kGood, false, groupsMissing},
      {"an entry leaving its folder", kUnsafe, kGood, false,
       [&](const fs::path& at) {
         return groupsFailed(
             at, 8, "La entrada ../../fuera.bmp saldría de la carpeta de destino: no se ha descomprimido nada.");
       }},
      {"group archive empty", kEmpty, kGood, false,
       [&](const fs::path& at) {
         return groupsFailed(at, 1, (at / "IMGGRFUEN.zip").string() + " no contiene ningún archivo.");
       }},
      {"dish archive broken", kGood, kBroken, false,
       [&](const fs::path& at) {
         return failed + "7" + unpacking + (at / "IMGPLFUEN.zip").string() + " en " + (at / "IMGPLFUEN").string() +
                ". " + (at / "IMGPLFUEN.zip").string() + " no es un archivo zip, o está dañado.";
       }},
      {"a file where a folder of the group archive goes", kGood, kGood, true,
       [&](const fs::path& at) {
         return groupsFailed(at, 9,
                             (at / "IMGGRFUEN" / "carnes").string() + ": " +
                                 std::make_error_code(std::errc::not_a_directory).message() + ".");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointOfSale pos;
    // In lower case on purpose: it stands for IMGPLA on a file system that tells case apart, and
    // the check further down sees that no second folder appears beside it.
    pos.write("imgpla/0001.BMP", "a dish picture");  // folders there already are passed over
    if (c.carnesTaken) pos.write("IMGGRFUEN/carnes", "not a folder");
    // An archive of no entries is its end record alone.
    if (c.groups == kEmpty) pos.write("IMGGRFUEN.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The unsafe archive has a harmless first entry and the bad one second. As carnes/01.bmp must
    // not appear either, the names have to be checked before anything is written.
    if (c.groups == kGood || c.groups == kUnsafe)
      zipctl_test::writeArchive(
          pos.folder() / "IMGGRFUEN.zip",
          {{"carnes/01.bmp", "meat"}, {c.groups == kUnsafe ? "../../fuera.bmp" : "02.bmp", "fish"}});
    if (c.dishes == kGood) zipctl_test::writeArchive(pos.folder() / "IMGPLFUEN.zip", {{"0001.bmp", "soup"}});
    // Begins with the letters of a zip signature but has no end record, so a check of the first
    // two bytes alone would let it through.
    if (c.dishes == kBroken) pos.write("IMGPLFUEN.zip", "PK no zip");
    const std::vector<std::string> expected =
        c.box ? std::vector<std::string>{c.box(pos.folder())} : std::vector<std::string>{};
    // The second run meets the folders and files of the first and must come to the same result, so
    // unpacking over existing pictures is no error and a failure is reported again.
    for (int run = 1; run <= 2; ++run) {
      Boxes boxes;
      maintenance::PicUnpackForm form(pos.programFolder());
      bool noticed = false;
      // The user answers the notice once it is up.
      std::function<void()> answerNotice = [&] {
        // Looks again every 10 ms until the notice shows. It is a std::function because a lambda
        // cannot name itself to be scheduled again. With the form as context, a look still pending
        // when no notice ever came is dropped along with the form, before it could touch dead
        // locals.
        if (!form.notice.isVisible()) return QTimer::singleShot(10, &form, answerNotice);
        noticed = true;
        if (run == 1) {
          picture(form, "picunpack");
          picture(form.notice, "picunpack-notice");
        }
        form.notice.Command1->click();
      };
      // Only queued here: it fires once run() below lets events through, which is why it has to be
      // set before that call.
      QTimer::singleShot(0, &form, answerNotice);
      EXPECT_EQ(form.run(), expected.empty() ? 0 : 1);
      std::vector<std::string> shown;
      for (const auto& box : boxes.shown) shown.push_back(box.prompt);
      EXPECT_EQ(shown, expected);
      // The notice and the error box exclude each other: the notice comes up only when there was
      // nothing to report.
      EXPECT_EQ(noticed, expected.empty());
      EXPECT_FALSE(form.notice.isVisible());
    }
    // Expected in each case, the failed ones too, so the folders are made whether or not the
    // archives can be unpacked.
    for (const char* folder : {"IMGPLFUEN", "IMGGRFUEN", "IMGGRU", "Bandeja_Salida"})
      EXPECT_TRUE(fs::is_directory(pos.folder() / folder)) << folder;
    EXPECT_FALSE(fs::exists(pos.folder() / "IMGPLA")) << "imgpla stays as it was";
    const auto files = PointOfSale::files(pos.folder());
    // The dishes are unpacked even where the groups failed, and the next line expects the same of
    // the groups when the dish archive is broken: one failure does not stop the other.
    EXPECT_EQ(files.count("IMGPLFUEN/0001.bmp"), c.dishes == kGood ? 1u : 0u);
    EXPECT_EQ(files.count("IMGGRFUEN/carnes/01.bmp"), c.groups == kGood && !c.carnesTaken ? 1u : 0u);
    // From IMGGRFUEN, "../../" climbs past the program folder into drive_c, where the entry would
    // have landed.
    EXPECT_FALSE(fs::exists(pos.env.root() / "drive_c/fuera.bmp"));
  }
  // A folder it cannot make is named, with why.
  PointOfSale pos;
  // Never created, so its subfolders cannot be made either. The single box expected names
  // IMGPLFUEN, which shows that it is the first folder tried and that the form gives up there.
  const fs::path gone = pos.folder() / "NOHAY";
  Boxes boxes;
  maintenance::PicUnpackForm form({gone, "C:\\TPV\\NOHAY"});
  EXPECT_FALSE(form.activate());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].prompt, failed +
                                       "76 al descomprimir imágenes de grupos y comandas: no se ha podido crear la "
                                       "carpeta " +
                                       (gone / "IMGPLFUEN").string() + ": " +
                                       std::make_error_code(std::errc::no_such_file_or_directory).message() + ".");
}

// Runs the forms in the test process rather than as programs, because the bars and the title can
// only be read from a form that is still alive after run() returns.
TEST(UnattendedWindows, ShowTheirBarsWhereTheLastEventLeftThem) {
  PointOfSale pos;
  pos.fill();
  fs::create_directories(pos.folder() / "Bandeja_Salida");
  {
    maintenance::NightSaveForm form(pos.programFolder());
    EXPECT_EQ(form.run(), 0);
    EXPECT_EQ(form.MajorStatus->StatusPercent(), 100);
    EXPECT_EQ(form.MinorStatus->StatusPercent(), 100);
    picture(form, "nightsave");
  }
  maintenance::SalesDumpForm form(pos.programFolder());
  EXPECT_EQ(form.run("ventas.zip"), 0);
  EXPECT_EQ(form.MajorStatus->StatusPercent(), 100);
  EXPECT_EQ(form.windowTitle().toStdString(), "SalesDump al cierre");
  picture(form, "salesdump");
}

// Each tool meets a database that another process is changing. It must pack the last committed
// state, or, if readers stay shut out, fail with error 3000, leave no archive and keep the ring as
// it was. A copy holding half of an update is never accepted.
TEST(UnattendedTools, ArchiveEachDatabaseInItsCommittedStateOrFailWithItsError) {
  struct Tool {
    const char* program;
    std::vector<std::string> arguments;
    const char* database;
    const char* archive;  // below the program folder
    const char* entry;
    std::string failure;  // what the tool reports when the database stays locked
  } tools[] = {
      {"NightSave",
       {},
       "PXDatos.MDB",
       "COPIA002.ZIP",
       "TPV/PXDatos.MDB",
       "NightSave: PXDatos.MDB: error 3000 Error del motor de base de datos 'database is locked'"},
      {"SalesDump",
       {"ventas.zip"},
       "DatosEXP.mdb",
       "Bandeja_Salida/ventas.zip",
       "DatosEXP.mdb",
       "text=\"Ha ocurrido un error nº 3000\""},
  };
  // Four stages of an SQLite update. Pages spilled into the file need the exclusive lock, so
  // readers are refused; a change still in the cache needs only the reserved lock, which lets
  // readers in. In WAL mode readers go on, but the newest sales are outside the main file.
  const std::pair<Writer, const char*> writers[] = {
      {Writer::Spilled, "a writer's uncommitted pages in the file, past the busy time-out"},
      {Writer::Died, "a writer that died with its pages in the file"},
      {Writer::Reserving, "a writer whose update is still in its cache"},
      {Writer::Wal, "a program that turned WAL on, its last sales still in the WAL"},
  };
  for (const auto& tool : tools)
    for (const auto& [writer, what] : writers) {
      SCOPED_TRACE(std::string(tool.program) + ", " + what);
      PointOfSale pos;
      pos.fill();
      fs::create_directories(pos.folder() / "Bandeja_Salida");
      const fs::path database = pos.folder() / tool.database;
      ASSERT_TRUE(enlarge(database));
      // A plain copy, since C++17 does not let a lambda capture a structured binding.
      const Writer kind = writer;
      testsupport::SteppedChild other([&](auto& link) { return otherProgram(database, kind, link); });
      if (writer == Writer::Died) {
        // Waits for the writer's end, so that its locks are gone and only the journal tells that
        // the pages in the file were never committed.
        ASSERT_EQ(other.finish(), 0);
        ASSERT_TRUE(fs::exists(database.string() + "-journal")) << "a hot journal";
      } else {
        ASSERT_TRUE(other.await()) << "the other program's update";
        // A reader would roll back the died writer's journal: this one reads only while the writer lives.
        const bool lockedOut = RawDatabase(database).count("SELECT count(*) FROM Ventas") < 0;
        // Proves that the other process really reached the stage the case is about; otherwise the
        // tool could pass without having met the lock.
        ASSERT_EQ(lockedOut, writer == Writer::Spilled) << "readers are shut out only by spilled pages";
      }
      const fs::path answers = pos.env.writeFile("answers", "OK\n");
      std::string errors;
      const int status =
          runProgram(tool.program, tool.arguments, {"TW_MESSAGEBOX_ANSWERS=" + answers.string()}, &errors);
      // Let go only after the tool has run, so the living writers hold their stage throughout. It
      // also comes before the file is read for the comparison below.
      EXPECT_EQ(other.finish(), 0);
      if (writer == Writer::Spilled) {
        EXPECT_EQ(status, 1) << errors;
        EXPECT_NE(errors.find(tool.failure), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(pos.folder() / tool.archive));
        EXPECT_EQ(ringRow(pos.folder()), "3|1|2026-12-14");
        continue;
      }
      ASSERT_EQ(status, 0) << errors;
      bool found = false;
      for (const auto& [name, bytes] : zipctl_test::readArchive(pos.folder() / tool.archive)) {
        if (name != tool.entry) continue;
        found = true;
        // The recent sales must be in the copy although they are not yet in the main file.
        // Comparing bytes with that file would therefore be wrong here, hence the early continue.
        if (writer == Writer::Wal) {
          EXPECT_EQ(salesIn(pos.env, bytes), std::to_string(kSales + kRecentSales) + "|0");
          continue;
        }
        EXPECT_EQ(salesIn(pos.env, bytes), std::to_string(kSales) + "|0");
        // For the writer that died, this and the count above hold together only if its journal was
        // rolled back, as its uncommitted pages lay in the file itself.
        EXPECT_EQ(bytes, testsupport::TestEnvironment::readFile(database)) << "the committed file, byte for byte";
      }
      // Without this an archive lacking the entry would pass, as the loop would then check
      // nothing.
      EXPECT_TRUE(found) << tool.entry;
    }
}

TEST(UnattendedTools, ArchiveAFileOfADatabasesNameThatIsNoDatabaseAsItLies) {
  // A database of the Windows till, carried over; a text.
  const std::string oldTill = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(3000, '\x5a');
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* file;
    // A std::string and not a const char*, because the old till's bytes begin with a zero and a C
    // string would end right there.
    std::string bytes;
    const char* archive;  // below the program folder
    const char* entry;
    std::string ring;  // the ring's row afterwards
  } cases[] = {
      {"NightSave", {}, "PXViejo.MDB", oldTill, "COPIA002.ZIP", "TPV/PXViejo.MDB", "3|2|" + day(0)},
      {"SalesDump",
       {"ventas.zip"},
       "DatosEXP.mdb",
       "Ventas del día\n",
       "Bandeja_Salida/ventas.zip",
       "DatosEXP.mdb",
       "3|1|2026-12-14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ", " + c.file);
    PointOfSale pos;
    pos.fill();
    fs::create_directories(pos.folder() / "Bandeja_Salida");
    // For NightSave this adds a file beside the databases; for SalesDump it replaces the export
    // database that fill() made.
    pos.write(c.file, c.bytes);
    const fs::path answers = pos.env.writeFile("answers", "OK\n");
    std::string errors;
    EXPECT_EQ(runProgram(c.program, c.arguments, {"TW_MESSAGEBOX_ANSWERS=" + answers.string()}, &errors), 0) << errors;
    // NightSave moves the ring from slot 1 to 2, while a successful SalesDump leaves it alone.
    EXPECT_EQ(ringRow(pos.folder()), c.ring);
    bool found = false;
    for (const auto& [name, bytes] : zipctl_test::readArchive(pos.folder() / c.archive)) {
      if (name != c.entry) continue;
      found = true;
      EXPECT_EQ(bytes, c.bytes);
    }
    EXPECT_TRUE(found) << c.entry;
  }
}

// The databases wait in the temp folder on their way into the archive. One
// that is not there, or that the user may not write in, is told by its name
// and what is wrong with it, as cron meets it: a user's job with no display,
// no terminal and nobody to answer the box.
TEST(UnattendedTools, ATempFolderThatTakesNoCopyIsToldByNameAndWhy) {
  // One point of sale serves all the runs, which works because each must fail and leave neither an
  // archive nor a moved ring behind.
  PointOfSale pos;
  pos.fill();
  // The programs run as nobody: the world is open to them, but the read-only temp folder.
  const fs::path home = openToCron(pos);
  // Made after openToCron, whose walk would have given it write permission. It ends as 0555: the
  // job's user can enter and list it, but not write.
  const fs::path readOnly = pos.env.root() / "readonly-temp";
  fs::create_directories(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const struct {
    const char* what;
    fs::path folder;
    const char* cause;
  } temps[] = {
      {"not there", pos.env.root() / "absent", "No se ha encontrado la ruta de acceso"},
      {"not this user's to write in", readOnly, "Permiso denegado"},
  };
  const CronTool tools[] = {
      {"NightSave", {}, "NightSave: PXDatos.MDB: error 3000 ", "\n", "COPIA002.ZIP"},
      {"SalesDump",
       {"ventas.zip"},
       "SalesDump al cierre: Ha ocurrido un error nº 3000. ",
       ".\n",
       "Bandeja_Salida/ventas.zip"},
  };
  for (const auto& temp : temps)
    for (const auto& tool : tools) {
      SCOPED_TRACE(std::string(tool.program) + ", the temp folder " + temp.what);
      const fs::path said = pos.env.root() / (std::string(tool.program) + ".stderr");
      const testsupport::ProgramEnd end = runAsCron(tool, temp.folder, home, said);
      // Not being able to become another user says nothing about the tool, so the test is skipped
      // instead of failed.
      if (end.exited && end.status == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
      const std::string errors = testsupport::TestEnvironment::readFile(said);
      EXPECT_FALSE(end.hung) << errors;
      EXPECT_TRUE(end.exited && end.status == 1) << end.status << ": " << errors;
      EXPECT_NE(errors.find(tool.before + temp.folder.string() + ": " + temp.cause + tool.after), std::string::npos)
          << errors;
      EXPECT_FALSE(fs::exists(pos.folder() / tool.archive));
      EXPECT_EQ(ringRow(pos.folder()), "3|1|2026-12-14");
    }
  // The absent folder must not be made on the quiet, and the closed one must hold no leftovers.
  EXPECT_FALSE(fs::exists(pos.env.root() / "absent"));
  EXPECT_TRUE(fs::is_empty(readOnly));
}

// A temp folder on a disk that fills with the copy of a database is named
// too, with why: the disk to clear is that one, not the program folder's.
// As cron meets it, the temp folder a loop-mounted ext4 disk of its own.
TEST(UnattendedTools, ATempFolderThatFillsWithTheCopyIsToldByName) {
  PointOfSale pos;
  pos.fill();
  const fs::path home = openToCron(pos);
  // Only a path here: onLoopDisks puts the small disk there for the length of the child.
  const fs::path temp = pos.env.root() / "temp";
  const CronTool tools[] = {
      {"NightSave", {}, "NightSave: PXDatos.MDB: error 61 ", "\n", "COPIA002.ZIP"},
      {"SalesDump",
       {"ventas.zip"},
       "SalesDump al cierre: Ha ocurrido un error nº 61. ",
       ".\n",
       "Bandeja_Salida/ventas.zip"},
  };
  // The outputs lie outside the temp disk, so the message still has room when that disk is full.
  // They are opened to all because the job's user cannot create files in the root.
  std::vector<fs::path> said;
  for (const auto& tool : tools) {
    said.push_back(pos.env.writeFile(std::string(tool.program) + ".stderr", ""));
    fs::permissions(said.back(), fs::perms::all);
  }
  // The child's result: a bit for each tool that ended as a failed job does.
  const int child = testsupport::onLoopDisks({temp}, 4 << 20, "ext4", [&] {
    // Room for the folder of the copies, not for a database.
    zipctl_test::leaveFree(temp, 6 << 10);
    int failed = 0;
    for (size_t i = 0; i < std::size(tools); ++i) {
      const auto end = runAsCron(tools[i], temp, home, said[i]);
      // NightSave sets bit 0 and SalesDump bit 1, so 3 means both ended with status 1, while 2
      // would mean that only SalesDump did.
      if (end.exited && end.status == 1) failed |= 1 << i;
    }
    return failed;
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  EXPECT_EQ(child, 3) << "both jobs failed";
  for (size_t i = 0; i < std::size(tools); ++i) {
    SCOPED_TRACE(tools[i].program);
    const std::string errors = testsupport::TestEnvironment::readFile(said[i]);
    EXPECT_NE(errors.find(tools[i].before + temp.string() + ": Disco lleno" + tools[i].after), std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(pos.folder() / tools[i].archive));
  }
  EXPECT_EQ(ringRow(pos.folder()), "3|1|2026-12-14");
}

// Cron mails its owner whatever a job writes: a night's job that did its
// work, started as cron starts it, writes nothing.
TEST(UnattendedTools, AJobThatDidItsWorkSaysNothing) {
  PointOfSale pos;
  pos.fill();
  const fs::path home = openToCron(pos);
  const fs::path temp = tempForCron(pos);
  // The texts around the folder stay empty, as no message is expected at all.
  const CronTool tools[] = {
      {"NightSave", {}, "", "", "COPIA002.ZIP"},
      {"SalesDump", {"ventas.zip"}, "", "", "Bandeja_Salida/ventas.zip"},
  };
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.program);
    const fs::path said = pos.env.writeFile(std::string(tool.program) + ".stderr", "");
    fs::permissions(said, fs::perms::all);
    const testsupport::ProgramEnd end = runAsCron(tool, temp, home, said);
    if (end.exited && end.status == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
    EXPECT_TRUE(end.exited && end.status == 0) << end.status;
    // The whole output must be empty, so a harmless warning from a library, about a display or
    // fonts for instance, fails the test too.
    EXPECT_EQ(testsupport::TestEnvironment::readFile(said), "");
    EXPECT_TRUE(fs::exists(pos.folder() / tool.archive));
  }
}

// The archive's own folder that takes no archive (the outbox not made yet,
// a program folder the job's user may not write in) is named, with why, as
// cron meets it: the job's mail is all its owner reads.
TEST(UnattendedTools, AnArchivesFolderThatTakesNoArchiveIsToldByNameAndWhy) {
  const struct {
    const char* what;
    CronTool tool;
    // Plain function pointers suffice, as the lambdas capture nothing. They take the point of sale
    // as an argument because each case builds its own later, in the loop.
    void (*spoil)(const PointOfSale&);
    fs::path (*folder)(const PointOfSale&);
    const char* cause;
  } cases[] = {
      {"no outbox",
       {"SalesDump",
        {"ventas.zip"},
        "SalesDump al cierre: Ha ocurrido un error nº 4. ",
        ".\n",
        "Bandeja_Salida/ventas.zip"},
       [](const PointOfSale& pos) { fs::remove_all(pos.folder() / "Bandeja_Salida"); },
       [](const PointOfSale& pos) { return pos.folder() / "Bandeja_Salida"; },
       "No se ha encontrado la ruta de acceso"},
      {"a program folder its user may not write in",
       {"NightSave", {}, "NightSave: COPIA002.ZIP: ", ".\n", "COPIA002.ZIP"},
       [](const PointOfSale& pos) {
         fs::permissions(pos.folder(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       [](const PointOfSale& pos) { return pos.folder(); },
       "Permiso denegado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointOfSale pos;
    pos.fill();
    const fs::path home = openToCron(pos);
    const fs::path temp = tempForCron(pos);
    const fs::path said = pos.env.writeFile("said.stderr", "");
    fs::permissions(said, fs::perms::all);
    // Has to follow openToCron, which creates the outbox and opens the permissions and so would
    // undo either kind of damage.
    c.spoil(pos);
    const testsupport::ProgramEnd end = runAsCron(c.tool, temp, home, said);
    if (end.exited && end.status == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
    const std::string errors = testsupport::TestEnvironment::readFile(said);
    EXPECT_TRUE(end.exited && end.status == 1) << end.status << ": " << errors;
    // The opening words are searched for apart from the folder and its cause, so other text may
    // stand between the two.
    EXPECT_NE(errors.find(c.tool.before), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.folder(pos).string() + ": " + c.cause + c.tool.after), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(pos.folder() / c.tool.archive));
    EXPECT_EQ(ringRow(pos.folder()), "3|1|2026-12-14");
  }
}

// A power cut right after the job ends: drive C's folder on a disk of its
// own, read as it lay on its device then (the system's write-back comes
// much later). The archive the job was told written is whole there, and
// NightSave's ring has moved on past it: a commit whose journal is still
// named on the disk is undone when the database next opens.
TEST(UnattendedTools, TheArchiveOfAJobThatEndedIsOnTheDiskAtAPowerCut) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* archive;  // below the program folder
    std::vector<std::string> entries;
  } tools[] = {
      {"NightSave",
       {},
       "COPIA002.ZIP",
       {"TPV/PXDatos.MDB", "TPV/PXTransi.MDB", "TPV/IMGGRU/01.BMP", "TPV/IMGPLA/0001.BMP", "TPV/IMGPLA/0002.BMP"}},
      {"SalesDump", {"VENTAS.ZIP"}, "Bandeja_Salida/VENTAS.ZIP", {"DatosEXP.mdb"}},
  };
  PointOfSale pos;
  pos.fill();
  const fs::path home = openToCron(pos);
  // A copy kept aside, because the disk mounted over the program folder hides what lies there; the
  // second lambda fills the new disk from it.
  const fs::path filled = pos.env.root() / "filled";
  fs::copy(pos.folder(), filled, fs::copy_options::recursive);
  const fs::path images = pos.env.root() / "images";
  fs::create_directories(images);
  fs::permissions(images, fs::perms::all);
  std::vector<fs::path> said;
  for (const auto& tool : tools) {
    said.push_back(pos.env.writeFile(std::string(tool.program) + ".stderr", ""));
    fs::permissions(said.back(), fs::perms::all);
  }
  // The child's result: a bit for each job that ended well and was imaged.
  const int child = testsupport::onLoopDisks(
      {pos.folder()}, 8 << 20, "ext4",
      [&] {
        int done = 0;
        for (size_t i = 0; i < std::size(tools); ++i) {
          // The temp folder is the home folder, which is not on the imaged disk, so the copies on
          // their way into the archive take no room there.
          const auto end = runAsCron({tools[i].program, tools[i].arguments, "", "", tools[i].archive},
                                     pos.env.root() / "home", home, said[i]);
          // The image is taken straight after the job, before the next one starts, so NightSave's
          // image holds nothing of SalesDump. A job that failed is not imaged and its bit stays 0.
          if (end.exited && end.status == 0 && testsupport::imageAsItLies(pos.folder(), images / tools[i].program))
            done |= 1 << i;
        }
        return done;
      },
      [&] {
        fs::copy(filled, pos.folder(), fs::copy_options::recursive);
        // The files were copied by root, so they are handed to the user the jobs run as, id 65534.
        // lchown changes a link itself and not what it points to.
        for (const auto& entry : fs::recursive_directory_iterator(pos.folder()))
          ::lchown(entry.path().c_str(), 65534, 65534);
      });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  // Nothing below makes sense without both images, so the test stops here and shows what the two
  // jobs wrote.
  ASSERT_EQ(child, 3) << testsupport::TestEnvironment::readFile(said[0])
                      << testsupport::TestEnvironment::readFile(said[1]);
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.program);
    const fs::path cut = pos.env.root() / (std::string(tool.program) + ".files");
    ASSERT_EQ(testsupport::filesOfImage(images / tool.program, "ext4", cut), 0);
    std::vector<std::string> names;
    // An archive cut short makes the reader throw. Caught here, it fails this tool's check, leaves
    // names empty, and the other tool is still looked at.
    EXPECT_NO_THROW(names = entryNames(cut / tool.archive));
    EXPECT_EQ(names, tool.entries);
  }
  // Opening the database here replays a journal left in the image, so a row at slot 2 with today's
  // date shows that the commit had reached the disk.
  EXPECT_EQ(ringRow(pos.env.root() / "NightSave.files"), "3|2|" + day(0));
}
