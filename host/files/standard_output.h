// Results written to standard output whole, whatever the reader takes at a
// time; a reader that went away is a failure to report, not a signal.
#pragma once

#include <string_view>

#include "common/result.h"

namespace pmdc {

// Done when every byte went out; else the reason.
Status write_standard_output(std::string_view text);

}  // namespace pmdc
