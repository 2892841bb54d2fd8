// The machine the program runs on: console, adapter, graphics library,
// display, key source and printer. main builds the real one; tests build one
// with a scripted console, no display and an in-memory printer.
#pragma once

#include "host/console/console.h"
#include "host/printer/printer.h"
#include "host/screen/display.h"
#include "host/screen/key_source.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/adapter.h"

namespace pmdc {

struct Machine {
  Console& console;
  vga::Adapter& adapter;
  Bgi& bgi;
  Display& display;
  KeySource& keys;
  Printer& printer;
};

}  // namespace pmdc
