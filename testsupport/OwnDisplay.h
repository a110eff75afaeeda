#pragma once
// A display of the test's own, for a program that behaves otherwise when a
// person sees its windows: an X server without a screen (Xvfb) that picks a
// free display number, and the person's eyes and hand on it. The person sees
// the top-level windows on view and closes one with its close button, which
// a window manager passes on as the message WM_DELETE_WINDOW; nothing else
// is needed of a window manager. Without Xvfb, `start` says why.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testsupport {

class OwnDisplay {
 public:
  static std::unique_ptr<OwnDisplay> start(std::string& whyNot);
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  // Ends the server, and with it every program still showing windows on it.
  ~OwnDisplay();

  // ":<n>", for DISPLAY.
  const std::string& name() const { return name_; }

  struct Window {
    std::uint32_t id = 0;
    std::string title;
    std::vector<std::string> types;  // _NET_WM_WINDOW_TYPE, as atom names
  };
  // The top-level windows on view now, menus and tooltips aside.
  std::vector<Window> shownWindows();
  // Asks the window's program to close it, as its close button does.
  bool close(std::uint32_t window);

 private:
  OwnDisplay(pid_t server, std::string name, xcb_connection_t* connection)
      : server_(server), name_(std::move(name)), connection_(connection) {}
  std::uint32_t atom(const char* name);

  pid_t server_;
  std::string name_;
  xcb_connection_t* connection_;
};

}  // namespace testsupport
