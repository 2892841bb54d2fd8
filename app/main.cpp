// SPDX-License-Identifier: MIT
// pmdc: builds the machine from the environment and runs the main sequence.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/graphics_display.h"
#include "app/main_sequence.h"
#include "app/stop.h"
#include "platform/bgi/bgi.h"
#include "platform/console/terminal_console.h"
#include "platform/printer/device_printer.h"
#include "platform/program_stop.h"
#include "platform/screen/key_source.h"
#include "platform/screen/presenters.h"
#include "platform/vga/adapter.h"

namespace {

int run(const std::vector<std::string>& args) {
  using namespace pmdc;
  if (std::optional<std::string> text = information_for(args)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  const Settings settings = settings_from_environment();
  TerminalConsole console;
  vga::Adapter adapter;
  DisplaySettings display_settings;
  display_settings.display = settings.display;
  display_settings.console_is_terminal = console.is_terminal();
  std::string error;
  std::unique_ptr<Display> display = make_display(display_settings, error);
  if (!display) stop_with(console, error);
  display->set_title(args.empty() ? "pmdc" : "pmdc - " + args.front());
  DisplayDuringGraphics display_during_graphics(*display, adapter);
  Bgi bgi(adapter, &display_during_graphics);
  ConsoleAndWindowKeys keys(console, *display);
  std::unique_ptr<Printer> printer = make_printer(settings.printer);
  Machine machine{console, adapter, bgi, *display, keys, *printer};
  return run_pmdc(machine, args, settings);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return run(args);
  } catch (const pmdc::ProgramStop& stop) {
    return stop.code;
  } catch (const std::exception& fault) {
    // Unwinding here restores the terminal and closes the window, which an
    // exception left to escape main would not.
    std::fprintf(stderr, "\apmdc: %s\n", fault.what());
    return 1;
  }
}
