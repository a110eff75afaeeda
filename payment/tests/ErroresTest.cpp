// The error window against the machine stand-in: the guided recoveries,
// their numbered boxes and their endings.
#include <gtest/gtest.h>

#include <QTimer>

#include <deque>

#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/Errores.h"
#include "payment/windows/Qlbox.h"
#include "platform/forms/MessageBox.h"

namespace lumo {
namespace {

namespace forms = platform::forms;
namespace wire = wire;
using standins::controller::ReplyScript;

// What the answerer saw at the moment one box was up. The style is the one requested; accept is
// read from the loaded Qlbox and stays empty when none is loaded.
struct Shown {
  std::string text;
  int style;
  std::string accept;  // caption of the Aceptar button, or of Si when it is shown
};

// Fixture that plays the user: each message box the error window raises is recorded in boxes and
// answered from the queue, so a test states a dialogue as a list of answers and then checks the
// boxes it led to.
struct Recovery : testing::Machine {
  std::vector<Shown> boxes;
  std::deque<int> answers;  // 6 yes, 7 no, 1 accept, 2 cancel; accept when empty
  forms::Answerer previous;
  Errores window;

  void SetUp() override {
    Machine::SetUp();
    start();
    // The captions can only be read while the box is loaded, so they are picked up here, inside
    // the call that answers it.
    previous = forms::setAnswerer([this](const forms::MessageBoxRequest& request) {
      Qlbox* box = nullptr;
      for (forms::Window* w : forms::loadedWindows())
        if (w->Name() == "Qlbox") box = static_cast<Qlbox*>(w);
      // A visible first button marks a yes/no box, whose accepting caption is on SSBoto[0];
      // otherwise it is on SSBoto[3].
      const bool yesNo = box && box->SSBoto[0]->isVisible();
      boxes.push_back(
          {request.prompt, request.style, box ? (yesNo ? box->SSBoto[0] : box->SSBoto[3])->text().toStdString() : ""});
      // An empty queue accepts, so a test lists answers only up to the last one that differs from
      // accepting.
      if (answers.empty()) return 1;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  void TearDown() override {
    // The answerer captures this fixture, so it must be replaced before the fixture goes away.
    forms::setAnswerer(previous);
    Machine::TearDown();
  }
  // Blocks in showModal until the window closes; anything that has to happen while it is open must
  // be scheduled beforehand.
  void run(std::int32_t code, const std::string& description) {
    window.DG = &dg;
    window.IntCode = code;
    window.IntDescription = description;
    window.Form_Load();
    window.showModal();
  }
  // Takes the number in front of the first ". " when it is at most two characters long: "12.
  // Vuelva a..." gives "12", while a text with no such prefix gives "-".
  std::vector<std::string> numbers() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) {
      const auto dot = b.text.find(". ");
      out.push_back(dot != std::string::npos && dot <= 2 ? b.text.substr(0, dot) : "-");
    }
    return out;
  }
};

TEST_F(Recovery, Code7WithASuccessfulAutomaticRoutine) {
  run(7, "Moneda atascada en dispositivo de salida");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "1. Iniciando rutina automática de desatasco...");
  EXPECT_EQ(boxes[0].accept, "Iniciar");
  EXPECT_EQ(boxes[1].text, "2. La rutina automática ha tenido éxito. Sistema activo.");
  EXPECT_EQ(boxes[1].accept, "Aceptar");
  EXPECT_TRUE(window.Correcte);
  EXPECT_TRUE(window.Device_Available);
  EXPECT_EQ(server.received().back().code, wire::C_RESET);
}

TEST_F(Recovery, Code7WhoseResetFailsGoesThroughTheManualSteps) {
  server.script(wire::C_RESET, ReplyScript::answer("$33|0|7|Moneda atascada#", 1));
  // Seven accepts lead to box 8, the yes/no question, which gets a yes; boxes 9 to 12 are accepted
  // by the empty queue.
  answers = {1, 1, 1, 1, 1, 1, 1, 6};
  run(7, "Moneda atascada");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
  // Indexes run one behind the printed numbers: boxes[7] is box 8.
  EXPECT_EQ(boxes[7].style, forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2);
  EXPECT_EQ(boxes[2].accept, "Siguiente");
  EXPECT_EQ(boxes[11].text, "12. Vuelva a encender la máquina.\r\nEl sistema se restablecerá...");
  EXPECT_EQ(boxes[11].accept, "Aceptar");
  EXPECT_FALSE(window.Correcte);
  EXPECT_FALSE(window.Device_Available);
}

// The same path up to box 8, but answered no: the ninth box is the unnumbered technician notice.
// Correcte is true here although the device stays unavailable, so the two flags must be read
// separately.
TEST_F(Recovery, Code7AnsweredNoEndsWithTheTechnician) {
  server.script(wire::C_RESET, ReplyScript::answer("$33|0|7|Moneda atascada#", 1));
  answers = {1, 1, 1, 1, 1, 1, 1, 7};
  run(7, "Moneda atascada");
  ASSERT_EQ(boxes.size(), 9u);
  EXPECT_EQ(boxes.back().text, "Llame al Servicio Técnico");
  EXPECT_EQ(boxes.back().style, forms::vbOKOnly | forms::vbExclamation);
  EXPECT_TRUE(window.Correcte);
  EXPECT_FALSE(window.Device_Available);
  EXPECT_EQ(window.Errno, 7);
}

TEST_F(Recovery, Code10RetriesTheExpulsionCycleWithOnNumbering) {
  // No at 4, no at 11, Reintentar at 13, then yes at 18.
  answers = {1, 1, 1, 7, 1, 1, 1, 1, 1, 1, 7, 1, 1, 1, 1, 1, 1, 6};
  run(10, "Billete atascado");
  std::vector<std::string> expected;
  // The retry accepted at 13 carries on with 14 instead of going back to an earlier number, so one
  // unbroken run from 1 to 21 is expected.
  for (int n = 1; n <= 21; ++n) expected.push_back(std::to_string(n));
  EXPECT_EQ(numbers(), expected);
  EXPECT_EQ(boxes[12].style, forms::vbOKCancel | forms::vbQuestion | forms::vbDefaultButton2);
  EXPECT_EQ(boxes[12].accept, "Reintentar");
  EXPECT_EQ(boxes[13].text, "14. Con el cabezal de billetes extraído, encienda del dispositivo");
  EXPECT_EQ(boxes[20].text, "21. Encienda el dispositivo.\r\nEl sistema se restablecerá...");
  EXPECT_FALSE(window.Correcte);
}

// Yes to the first box, captioned "Cobrando", leads to one unnumbered box and leaves the device
// available; the next test answers no and gets the numbered steps up to 4.
TEST_F(Recovery, Code5ByWhatTheMachineWasDoing) {
  answers = {6};
  run(5, "Intento de fraude");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].accept, "Cobrando");
  EXPECT_EQ(numbers()[1], "-");
  EXPECT_TRUE(window.Device_Available);
}

TEST_F(Recovery, Code5WhilePaying) {
  answers = {7};
  run(5, "Intento de fraude");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(boxes[3].text, "4. Cierre la puerta del dispositivo.\r\nEl sistema se restablecerá...");
}

TEST_F(Recovery, CodesThatOnlyReset) {
  // Each code gets a fresh window and an emptied list, so the count of one box holds per code and
  // no result carries over.
  for (std::int32_t code : {25, 30, 55}) {
    boxes.clear();
    Errores another;
    another.DG = &dg;
    another.IntCode = code;
    another.Form_Load();
    another.showModal();
    ASSERT_EQ(boxes.size(), 1u) << code;
    EXPECT_EQ(boxes[0].text, "1. El sistema se restablecerá...");
    EXPECT_TRUE(another.Device_Available);
  }
}

TEST_F(Recovery, ACodeWithoutGuidanceWaitsForCerrar) {
  // Scheduled before run, which does not return until the button is clicked; the checks on
  // visibility and layout need the window open.
  QTimer::singleShot(200, &window, [&] {
    EXPECT_TRUE(window.cmdCerrar->isVisible());
    // The whole button inside the window, below the description.
    EXPECT_TRUE(window.rect().contains(window.cmdCerrar->geometry()));
    EXPECT_GE(window.cmdCerrar->y(), window.Lbl[3]->geometry().bottom());
    EXPECT_EQ(window.Lbl[2]->text().toStdString(), "11");
    testing::writeWindowPicture(window, "Errores_11");
    window.cmdCerrar->click();
  });
  run(11, "Dispositivo/s no conectado/s");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(window.Correcte);
  EXPECT_FALSE(window.Device_Available);
  EXPECT_EQ(window.Errno, 11);
  EXPECT_EQ(window.ErrDes, "Dispositivo/s no conectado/s");
  for (std::int32_t code : {0, 1, 2, 4, 12}) EXPECT_TRUE(Errores::DispositiuDisponible(code)) << code;
  for (std::int32_t code : {3, 6, 11, 21, 22, 47, 48, 60}) EXPECT_FALSE(Errores::DispositiuDisponible(code)) << code;
}

}  // namespace
}  // namespace lumo
