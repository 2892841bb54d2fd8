// The printer destination named by PMDC_PRINTER: a file or device path
// (appended to) or "|command" (the command's standard input). Opened when
// the first byte goes out.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer.h"

namespace pmdc {

inline constexpr const char* DEFAULT_PRINTER = "lpt1.prn";

std::unique_ptr<Printer> make_printer(const std::string& destination);

}  // namespace pmdc
