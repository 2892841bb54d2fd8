// Results written to standard output whole, whatever the reader takes at a
// time; a reader that went away is a failure to report, not a signal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pmdc {

// nullopt when every byte went out, else the reason.
std::optional<std::string> write_standard_output(std::string_view text);

}  // namespace pmdc
