// A point-of-sale program in miniature that ends without unloading the
// library: it loads it, optionally opens COM1 (and closes it, or leaves it
// open), and returns from main. Its exit status tells the test whether the
// library's own end at exit went cleanly.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handlink/HandLink.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "load" && mode != "open-close" && mode != "open") {
    std::fprintf(stderr, "usage: handlink_exit_probe load|open-close|open\n");
    return 2;
  }
  const char* bin = std::getenv("TW_BIN_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/libHandLink.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  if (mode == "load") return 0;
  const auto open = reinterpret_cast<decltype(&Dll_OpenSerial)>(dlsym(library, "Dll_OpenSerial"));
  const auto close = reinterpret_cast<decltype(&Dll_CloseSerial)>(dlsym(library, "Dll_CloseSerial"));
  if (!open || !close || open(1) != 1) return 4;
  if (mode == "open-close" && close() != 1) return 5;
  return 0;
}
