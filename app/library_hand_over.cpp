#include "app/library_hand_over.h"

#include <limits.h>
#include <unistd.h>

#include <string>

#include "app/version.h"
#include "common/environment.h"
#include "host/run_time_library.h"

namespace pmdc {

namespace {

bool display_server_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (!environment(name).empty()) return true;
  }
  return false;
}

// The program's own folder, from the kernel: never from the command line
// or the environment, which could make it run another program.
std::string own_folder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string self(path, static_cast<std::size_t>(length));
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

}  // namespace

bool may_load_libraries(const Settings& settings) {
  const std::string display = lower_case(settings.display);
  const bool window = display != "none" && display != "terminal" && display_server_named();
  return window || settings.print.format != PrintFormat::escp;
}

void hand_over_where_libraries_load(char** argv) {
  // A program the loader links has it at hand for the libraries itself.
  if (!linked_statically()) return;
  const Result<Settings> settings = settings_from_environment();
  // A refused setting is reported the same way here.
  if (!settings || !may_load_libraries(*settings)) return;
  const std::string folder = own_folder();
  if (folder.empty()) return;
  for (const std::string& companion :
       {folder + "/" + DYNAMIC_COMPANION, folder + "/" + PMDC_COMPANION_FROM_BINDIR}) {
    ::execv(companion.c_str(), argv);  // returns only where it could not run
  }
}

}  // namespace pmdc
