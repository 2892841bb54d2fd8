// The printer destination named by PMDC_PRINTER: a file or device path
// (appended to) or "|command" (the command's standard input). Opened when
// the first byte goes out.
#pragma once

#include <memory>
#include <string>

#include "host/printer/printer.h"

namespace pmdc {

inline constexpr const char* DEFAULT_PRINTER = "lpt1.prn";

// With collect_output, a command's own output (a spooler's request id, say)
// is kept for command_output() instead of going where pmdc's output goes:
// on a terminal it would land on top of the chart.
std::unique_ptr<Printer> make_printer(const std::string& destination, bool collect_output = false);

}  // namespace pmdc
