/*
 * Starts an Xvfb server, learns its display number through a pipe, and connects to it as an
 * ordinary X client. The object then owns both the process and the connection, and ends the
 * connection first. Windows are found by asking the root window for its children and reading
 * properties from them, with a round trip to the server for each answer. Closing a window is a
 * message to its program, so a caller has to look again to see whether it went.
 */
#include "testsupport/OwnDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testsupport {

namespace {

constexpr int kStartBoundMs = 20000;  // a loaded machine may take its time

// Waits after the signal, so that no zombie process is left; the call blocks until the server has
// ended.
void endServer(pid_t server) {
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
}

// Xvfb writes the number it chose, then a line end, once it takes clients.
std::string chosenNumber(int from) {
  // The time bound holds for each byte, not for the whole number. "99" and a line feed give "99";
  // "99" followed by the pipe's end or a time-out gives an empty string, as the number may be cut
  // short.
  std::string number;
  pollfd wait{from, POLLIN, 0};
  char c = 0;
  while (::poll(&wait, 1, kStartBoundMs) == 1 && ::read(from, &c, 1) == 1 && c != '\n') number += c;
  return c == '\n' ? number : std::string();
}

// Frees a reply, which xcb allocates with malloc and leaves to the caller. A null reply, xcb's
// sign of failure, is fine for free().
template <typename Reply>
struct Freed {
  Reply* reply;
  ~Freed() { std::free(reply); }
};

}  // namespace

std::unique_ptr<OwnDisplay> OwnDisplay::start(std::string& whyNot) {
  int pipe[2];
  // Close-on-exec keeps both original ends out of the server. Once the parent has closed its
  // writing end as well, a server that dies early ends the pipe, and the wait for the number stops
  // at once instead of running to its bound.
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    whyNot = std::string("a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  // The server gets the writing end as a descriptor of its own, open across exec.
  constexpr int kNumberFd = 3;
  if (pipe[1] == kNumberFd) ::fcntl(pipe[1], F_SETFD, 0);  // a dup2 onto itself would keep it closing
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], kNumberFd);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string fd = std::to_string(kNumberFd);
  const char* arguments[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                             "1024x768x24", "-nolisten",  "tcp",      nullptr};
  pid_t server = -1;
  const int spawned = ::posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char* const*>(arguments), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) {
    ::close(pipe[0]);
    // posix_spawnp returns the error number itself, so errno is not used here.
    whyNot = std::string("Xvfb (package xvfb): ") + std::strerror(spawned);
    return nullptr;
  }
  const std::string number = chosenNumber(pipe[0]);
  ::close(pipe[0]);
  if (number.empty()) {
    endServer(server);
    whyNot = "Xvfb did not start";
    return nullptr;
  }
  const std::string name = ":" + number;
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    // xcb_connect returns an object even when it fails, and that has to be released too.
    xcb_disconnect(connection);
    endServer(server);
    whyNot = "no connection to the display " + name;
    return nullptr;
  }
  return std::unique_ptr<OwnDisplay>(new OwnDisplay(server, name, connection));
}

OwnDisplay::~OwnDisplay() {
  xcb_disconnect(connection_);
  endServer(server_);
}

// The 0 asks the server to create an unknown name, so XCB_ATOM_NONE means that the request failed,
// not that the atom is missing.
std::uint32_t OwnDisplay::atom(const char* name) {
  Freed<xcb_intern_atom_reply_t> reply{
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr)};
  return reply.reply ? reply.reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<OwnDisplay::Window> OwnDisplay::shownWindows() {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // With no window manager to put frames around them, the programs' top-level windows are direct
  // children of the root.
  Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr)};
  std::vector<Window> shown;
  if (!tree.reply) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  const xcb_atom_t titleAtom = atom("_NET_WM_NAME"), typeAtom = atom("_NET_WM_WINDOW_TYPE");
  for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
    Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr)};
    // A window destroyed since the tree was read has no reply and is skipped. Menus and tooltips
    // set override_redirect, which tells window managers to leave them alone.
    if (!attributes.reply || attributes.reply->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes.reply->override_redirect)
      continue;
    Window window;
    window.id = children[i];
    // The length counts units of four bytes, so a title is cut after 1024 bytes.
    Freed<xcb_get_property_reply_t> title{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, children[i], titleAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr)};
    if (title.reply)
      window.title.assign(static_cast<const char*>(xcb_get_property_value(title.reply)),
                          size_t(xcb_get_property_value_length(title.reply)));
    Freed<xcb_get_property_reply_t> types{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, children[i], typeAtom, XCB_ATOM_ATOM, 0, 32), nullptr)};
    const auto* type = types.reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(types.reply)) : nullptr;
    // The value's length is in bytes: 8 bytes are two atoms. A window without the property gives 0
    // and keeps an empty list.
    const int count = types.reply ? xcb_get_property_value_length(types.reply) / int(sizeof(xcb_atom_t)) : 0;
    for (int t = 0; t < count; ++t) {
      Freed<xcb_get_atom_name_reply_t> name{
          xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, type[t]), nullptr)};
      if (name.reply)
        window.types.emplace_back(xcb_get_atom_name_name(name.reply),
                                  size_t(xcb_get_atom_name_name_length(name.reply)));
    }
    shown.push_back(std::move(window));
  }
  return shown;
}

bool OwnDisplay::close(std::uint32_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  // True means that the request was sent, not that the window has closed.
  return xcb_flush(connection_) > 0;
}

}  // namespace testsupport
