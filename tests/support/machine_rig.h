// The machine the stage code runs on in tests: a scripted console, no
// display unless one is given, the key source over both, an in-memory
// printer, a fresh adapter and the raster state of the run.
#pragma once

#include <string>

#include "app/machine.h"
#include "host/screen/display.h"
#include "host/screen/key_source.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "tests/support/memory_printer.h"
#include "tests/support/scripted_console.h"

namespace pmdc::testing {

struct MachineRig {
  explicit MachineRig(std::string console_input = {})
      : MachineRig(no_display, std::move(console_input)) {}
  MachineRig(Display& display_in, std::string console_input)
      : console(std::move(console_input)), display(display_in) {}
  MachineRig(const MachineRig&) = delete;
  MachineRig& operator=(const MachineRig&) = delete;

  // Opens the 640 x 480 graphics mode, as the program does before the chart.
  void open_graphics();

  NullDisplay no_display;
  ScriptedConsole console;
  Display& display;
  ConsoleAndWindowKeys keys{console, display};
  vga::Adapter adapter;
  Bgi bgi{adapter};
  MemoryPrinter printer;
  GRAPHICS::Raster raster{adapter};
  Machine machine{console, adapter, bgi, display, keys, printer};
};

}  // namespace pmdc::testing
