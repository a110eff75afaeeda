#include "platform/forms/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "platform/errors/RunTimeError.h"

using platform::forms::findWindow;
using platform::forms::loadedWindows;
using platform::forms::Window;

namespace {

// A window with a member the opener reads, and a record of its unload steps.
class Dialog : public Window {
 public:
  explicit Dialog(std::string name = "FrmDialog") : Window(std::move(name)) {}

  int Result = 0;
  bool refuseUnload = false;
  std::vector<std::string> log;

 protected:
  bool queryUnload(UnloadMode mode) override {
    log.push_back(mode == UnloadMode::ControlMenu ? "query:menu" : "query:code");
    return !refuseUnload;
  }
  void unloadEvent() override { log.push_back("unload"); }
};

// Runs `step` from the event loop once the current show has begun.
void later(std::function<void()> step, int ms = 0) { QTimer::singleShot(ms, qApp, std::move(step)); }

}  // namespace

TEST(Window, ModalShowEndsWhenTheWindowHidesItselfAndItsMembersStayReadable) {
  Dialog dialog;
  dialog.Result = 1;
  later([&] {
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.shownModal());
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    dialog.Result = 42;
    dialog.hide();
  });
  dialog.showModal();
  EXPECT_EQ(dialog.Result, 42);
  EXPECT_FALSE(dialog.shownModal());
  EXPECT_TRUE(dialog.loaded());
  EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
  EXPECT_TRUE(dialog.unload());
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"query:code", "unload"}));
  EXPECT_FALSE(dialog.loaded());
}

TEST(Window, UnloadFromOutsideEndsTheShowUnlessTheWindowRefuses) {
  Dialog dialog;
  dialog.refuseUnload = true;
  bool refused = false;
  later([&] { refused = !dialog.unload(); });
  later(
      [&] {
        EXPECT_TRUE(dialog.isVisible()) << "a refused unload keeps the window up";
        dialog.refuseUnload = false;
        dialog.close();  // the close box's path
      },
      20);
  dialog.showModal();
  EXPECT_TRUE(refused);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"query:code", "query:code", "unload"}));
  EXPECT_FALSE(dialog.loaded());
  EXPECT_EQ(findWindow("FrmDialog"), nullptr);
}

// The window system's close (the close box, Alt+F4) reaches the window's
// QWindow. Without a close box it is asked of the window and refused; the
// program still unloads the window.
TEST(Window, AWindowWithoutACloseBoxRefusesTheWindowSystemsClose) {
  using Buttons = Window::TitleButtons;
  struct Case {
    Buttons buttons;
    std::vector<std::string> log;
  } cases[] = {
      {Buttons::None, {"query:menu", "query:code", "unload"}},
      {Buttons::CloseBox, {"query:menu", "unload"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons == Buttons::None ? "no close box" : "a close box");
    Dialog dialog;
    dialog.setTitleButtons(c.buttons);
    later([&] {
      QCloseEvent close;
      QApplication::sendEvent(dialog.windowHandle(), &close);
      EXPECT_EQ(dialog.isVisible(), c.buttons == Buttons::None);
      dialog.unload();
    });
    dialog.showModal();
    EXPECT_EQ(dialog.log, c.log);
    EXPECT_FALSE(dialog.loaded());
  }
}

TEST(Window, DestroyingTheWindowDuringItsShowEndsTheShow) {
  auto dialog = std::make_unique<Dialog>();
  later([&] { dialog.reset(); });
  dialog->showModal();
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(findWindow("FrmDialog"), nullptr);
}

TEST(Window, NestedShowsReturnInnermostFirst) {
  Dialog outer("FrmExterior"), inner("FrmInterior");
  std::vector<std::string> order;
  later([&] {
    // The outer window is hidden while the inner one is up: its show can end
    // only after the inner show has returned.
    later([&] { outer.hide(); }, 10);
    later(
        [&] {
          EXPECT_EQ(QApplication::activeModalWidget(), &inner);
          inner.hide();
        },
        30);
    inner.showModal();
    order.push_back("inner returned");
  });
  outer.showModal();
  order.push_back("outer returned");
  EXPECT_EQ(order, (std::vector<std::string>{"inner returned", "outer returned"}));
}

TEST(Window, AWindowHiddenAsItIsShownReturnsAtOnceAndAVisibleOneCannotBeShownModally) {
  class HidesOnShow : public Window {
   public:
    HidesOnShow() : Window("FrmBreve") {}

   protected:
    void showEvent(QShowEvent* event) override {
      Window::showEvent(event);
      hide();
    }
  } brief;
  brief.showModal();
  EXPECT_FALSE(brief.isVisible());

  Dialog shown;
  shown.show();
  try {
    shown.showModal();
    ADD_FAILURE() << "showModal of a visible window returned";
  } catch (const platform::errors::RunTimeException& e) {
    EXPECT_EQ(e.number(), 400);
  }
}

TEST(Window, LoadedWindowsAreFoundByNameWithoutRegardToCase) {
  auto first = std::make_unique<Dialog>("FrmCobro");
  Dialog second("FrmCobro"), other("FrmAjustes");
  EXPECT_EQ(findWindow("frmcobro"), first.get());
  EXPECT_EQ(findWindow("FRMAJUSTES"), &other);
  EXPECT_EQ(findWindow("FrmNinguno"), nullptr);
  EXPECT_EQ(loadedWindows(), (std::vector<Window*>{first.get(), &second, &other}));

  first.reset();
  EXPECT_EQ(findWindow("FrmCobro"), &second);
  second.unload();
  EXPECT_EQ(findWindow("FrmCobro"), nullptr);
  // Showing an unloaded window loads it again, at the end of the collection.
  second.show();
  EXPECT_EQ(loadedWindows(), (std::vector<Window*>{&other, &second}));
}
