// The machine the program runs on: console, adapter, graphics library,
// screen and printer. main builds the real one; tests build one with a
// scripted console, no screen and an in-memory printer.
#pragma once

#include "platform/bgi/bgi.h"
#include "platform/console/console.h"
#include "platform/printer/printer.h"
#include "platform/screen/screen.h"
#include "platform/vga/adapter.h"

namespace pmdc {

struct Machine {
  Console& console;
  vga::Adapter& adapter;
  Bgi& bgi;
  Screen& screen;
  Printer& printer;
};

}  // namespace pmdc
