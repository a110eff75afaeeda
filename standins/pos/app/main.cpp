// PosStandin: the point-of-sale stand-in. It creates the payment library's
// class TWLumoV2.LumoTillwarden late bound, as the point-of-sale program
// does (the library is found through the automation server table), and
// offers its operations in a window; the log pane shows every call, its
// outputs, ErrorCode, ErrorDescription and the library's trace lines. With
// TW_WINDOW_PICTURES=<folder> every window shown (the till's and the
// library's) is pictured there, and the till after each operation.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fonts/FontAliases.h"
#include "platform/forms/WindowPictures.h"
#include "standins/pos/app/PosWindow.h"

int main(int argc, char* argv[]) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs("usage: PosStandin\nA till window that calls TWLumoV2.LumoTillwarden late bound.\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  std::string fontError;
  if (!platform::fonts::installFontAliases(fontError)) std::fprintf(stderr, "PosStandin: %s\n", fontError.c_str());
  QApplication app(argc, argv);
  const auto pictures = platform::forms::WindowPictures::fromEnvironment();

  platform::automation::ErrorInfo error;
  auto till = standins::pos::Till::create(error);
  standins::pos::PosWindow window(std::move(till), error);
  if (const char* folder = std::getenv(platform::forms::kWindowPicturesVariable); folder && *folder)
    window.setPictureFolder(folder);
  window.show();
  return app.exec();
}
