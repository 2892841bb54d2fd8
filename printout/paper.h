// The paper size the C library's locale names (LC_PAPER), where it names one.
#pragma once

#include <optional>

#include "printout/page.h"

namespace pmdc {

std::optional<PaperSize> locale_paper();

}  // namespace pmdc
