// The P key's printout as one command: the screen rendered in the format
// asked for, handed to the printer and flushed, and what became of it.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "host/printer/printer.h"
#include "pc/bgi/bgi.h"
#include "printout/printed_page.h"

namespace pmdc {

// What the run reports once graphics has closed.
struct PrintOutcome {
  Status status;                        // a failure names the destination and the reason
  std::optional<std::string> delivery;  // "N bytes to DEST", once some went out
  std::string command_output;           // what a printer command said, when it was kept
};

// settings.format escp: the Epson bit image; pdf or png: the page.
PrintOutcome print_chart(Bgi& bgi, Printer& LST, const PageSettings& settings);

}  // namespace pmdc
