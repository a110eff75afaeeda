/*
 * Drives msgBox through several sources of an answer: an installed function, a click on a real
 * window, the default button when no display can be opened, and a file. The first two tests run
 * msgBox in this process and share its installed answerer, so both put the previous one back. The
 * other two start messagebox_child with one style number per box as arguments, and judge it by its
 * exit code, its standard error and its output of one result per line.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/forms/MessageBox.h"

using namespace platform::forms;

TEST(MessageBox, AnswererSeesPromptStyleAndTitle) {
  MessageBoxRequest seen;
  // The lambda writes to the local `seen`, so it must not stay installed after the test;
  // setAnswerer returns the answerer it replaces, which the last line reinstalls.
  auto previous = setAnswerer([&](const MessageBoxRequest& r) {
    seen = r;
    return int(vbRetry);
  });
  EXPECT_EQ(msgBox("Impresora desconectada ó sin papel", vbRetryCancel + vbCritical, "KOTPRINT"), vbRetry);
  EXPECT_EQ(seen.prompt, "Impresora desconectada ó sin papel");
  EXPECT_EQ(seen.style, vbRetryCancel + vbCritical);
  EXPECT_EQ(seen.title, "KOTPRINT");
  setAnswerer(previous);
}

// Without an answerer a real window opens, its buttons named in Spanish as
// the texts of the boxes name them ("pulse Aceptar"); pressing one gives the
// Windows result.
TEST(MessageBox, RealWindowButtonsGiveWindowsResults) {
  struct Case {
    int style;
    QStringList captions;
    QMessageBox::StandardButton press;
    int expected;
  };
  const Case cases[] = {
      {vbOKOnly, {"Aceptar"}, QMessageBox::Ok, vbOK},
      {vbOKCancel, {"Aceptar", "Cancelar"}, QMessageBox::Ok, vbOK},
      {vbYesNo + vbQuestion, {"&Sí", "&No"}, QMessageBox::No, vbNo},
      {vbYesNoCancel, {"&Sí", "&No", "Cancelar"}, QMessageBox::Cancel, vbCancel},
      {vbAbortRetryIgnore, {"&Anular", "&Reintentar", "&Omitir"}, QMessageBox::Ignore, vbIgnore},
      {vbRetryCancel, {"&Reintentar", "Cancelar"}, QMessageBox::Retry, vbRetry},
  };
  auto previous = setAnswerer({});
  for (const auto& c : cases) {
    // msgBox blocks until the box is answered, so the click is queued first and runs from the
    // box's own event loop. `c` may be captured by reference because msgBox returns within the
    // same pass of the loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QStringList shown;
      for (QAbstractButton* button : box->buttons()) shown << button->text();
      // buttons() need not follow the order of the captions, so both lists are sorted before they
      // are compared.
      shown.sort();
      QStringList expected = c.captions;
      expected.sort();
      EXPECT_EQ(shown.join('|').toStdString(), expected.join('|').toStdString()) << "style " << c.style;
      box->button(c.press)->click();
    });
    EXPECT_EQ(msgBox("¿Seguro?", c.style), c.expected) << "style " << c.style;
  }
  setAnswerer(previous);
}

// A program that runs unattended with no display and no answers file: each
// box goes to standard error and takes the button that Enter would press.
TEST(MessageBox, ABoxNobodySeesTakesItsDefaultButton) {
  // The n-th style gives the n-th line of output: 1 for OK, 6 for Yes, 7 for No as second button,
  // 2 for Cancel as third, 4 for Retry, and 1 again for the last box.
  const QStringList styles = {
      QString::number(vbOKOnly + vbCritical),
      QString::number(vbYesNo),
      QString::number(vbYesNo + vbDefaultButton2),
      QString::number(vbYesNoCancel + vbDefaultButton3),
      QString::number(vbRetryCancel),
      QString::number(vbOKCancel + vbDefaultButton3),  // names no button of the box: the first
  };
  // No display, or one that cannot be opened (left behind by an ssh session).
  for (const char* display : {"", ":987"}) {
    SCOPED_TRACE(display);
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    // An inherited answers file, Wayland display or platform choice could send the child down
    // another path, so DISPLAY alone is left to decide.
    environment.remove("TW_MESSAGEBOX_ANSWERS");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", display);
    child.setProcessEnvironment(environment);
    child.start(qEnvironmentVariable("TW_BIN_DIR") + "/messagebox_child", styles);
    ASSERT_TRUE(child.waitForFinished(30000)) << "still waiting for a box nobody sees";
    const auto err = child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << err;
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), "1\n6\n7\n2\n4\n1\n");
    // The prompt's CR LF must reach standard error unchanged, after the title and a colon.
    for (const char* expected :
         {"messagebox_child: ¿Seguir?\r\nPaso 1\n", "Caja 2: ¿Seguir?\r\nPaso 2\n", "Caja 6: ¿Seguir?\r\nPaso 6\n"})
      EXPECT_NE(err.find(expected), std::string::npos) << expected << "\nin\n" << err;
  }
}

// A program run from outside takes its answers from the file named by
// TW_MESSAGEBOX_ANSWERS, and ends instead of waiting when they do not fit.
TEST(MessageBox, UnattendedProgramTakesItsAnswersFromAFile) {
  struct Case {
    const char* name;
    const char* answers;  // nullptr: the file does not exist
    QStringList styles;
    int exitCode;
    const char* out;
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {"words in any case, numbers, blank lines skipped",
       "Yes\n  retry \r\n\n1\n7\n",
       {"4", "5", "0", "3"},
       0,
       "6\n4\n1\n7\n",
       {"msgbox: title=\"messagebox_child\" text=\"¿Seguir?\\r\\nPaso 1\" answer=Yes\n",
        "msgbox: title=\"Caja 2\" text=\"¿Seguir?\\r\\nPaso 2\" answer=Retry\n", "answer=OK\n", "answer=No\n"}},
      {"answers run out",
       "OK\n",
       {"0", "1"},
       kUnansweredExitStatus,
       "1\n",
       {"title=\"Caja 2\" text=\"¿Seguir?\\r\\nPaso 2\" unanswered: no answer left in "}},
      {"an answer that is not a button of the box",
       "Cancel\nYes\n",
       {"1", "0"},
       kUnansweredExitStatus,
       "2\n",
       {"answer 2 of ", "(Yes) is not a button of this box"}},
      {"a line that is not an answer",
       "OK\nSí\n",
       {"0"},
       kUnansweredExitStatus,
       "",
       {"line 2: \"Sí\" is not an answer"}},
      {"no such file", nullptr, {"0"}, kUnansweredExitStatus, "", {"cannot read the answers file "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString file = folder.filePath("answers.txt");
    if (c.answers) {
      // `out` is flushed and closed as this block ends, so the answers are on disk before the
      // child starts.
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.answers);
    }
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TW_MESSAGEBOX_ANSWERS", file);
    child.setProcessEnvironment(environment);
    child.start(qEnvironmentVariable("TW_BIN_DIR") + "/messagebox_child", c.styles);
    ASSERT_TRUE(child.waitForFinished(30000));
    const auto err = child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), c.exitCode) << err;
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), c.out);
    for (const auto& expected : c.err) EXPECT_NE(err.find(expected), std::string::npos) << expected << "\nin\n" << err;
  }
}
