// The machine the program runs on: console, adapter, graphics library,
// display, key source and printer. main builds the real one; tests build one
// with a scripted console, no display and an in-memory printer.
#pragma once

#include "platform/bgi/bgi.h"
#include "platform/console/console.h"
#include "platform/printer/printer.h"
#include "platform/screen/display.h"
#include "platform/screen/key_source.h"
#include "platform/vga/adapter.h"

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
