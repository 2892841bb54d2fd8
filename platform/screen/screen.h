// The presenter: what turns the adapter's memory into something a person
// sees, and what supplies keys while the chart is shown.
//
// CONTRACT: InitGraph opens the screen, CloseGraph closes it; the command
// key and the save prompt read keys through it.
#pragma once

#include <optional>
#include <string>

#include "platform/console/console.h"
#include "platform/vga/adapter.h"

namespace pmdc {

class Screen {
 public:
  virtual ~Screen() = default;

  // false when it cannot be shown (InitGraph then fails).
  virtual bool open(const vga::Adapter& adapter) = 0;
  virtual void close() = 0;
  // Show the picture as it is now, if it changed since the last time.
  virtual void present() = 0;

  // The next key as a DOS code (extended keys: 0, then the second code on
  // the next call). Keys typed on the console count too. A closed window or
  // the end of console input gives Kind::end.
  virtual KeyRead read_key(Console& console) = 0;

  // True when typed text should be echoed on the chart itself (a window)
  // rather than read as a console line.
  virtual bool takes_text() const = 0;
};

// No picture at all: keys come from the console.
class NullScreen final : public Screen {
 public:
  bool open(const vga::Adapter&) override { return true; }
  void close() override {}
  void present() override {}
  KeyRead read_key(Console& console) override { return console.read_key(-1); }
  bool takes_text() const override { return false; }
};

}  // namespace pmdc
