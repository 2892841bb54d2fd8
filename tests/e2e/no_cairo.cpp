// Preloaded into the program by a test: a system on which cairo is not
// installed, so that the PDF printout's failure path can be seen.
#include <dlfcn.h>

#include <cstring>

namespace {
bool refused = false;
char REASON[] = "libcairo.so.2: cannot open shared object file: No such file or directory";
}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && std::strstr(file, "libcairo") != nullptr) {
    refused = true;
    return nullptr;
  }
  return real(file, mode);
}

extern "C" char* dlerror() {
  using Error = char* (*)();
  static const auto real = reinterpret_cast<Error>(dlsym(RTLD_NEXT, "dlerror"));
  if (refused) {
    refused = false;
    return REASON;
  }
  return real();
}
