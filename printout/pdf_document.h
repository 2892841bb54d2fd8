// The printed page as a one-page PDF, written by cairo (loaded on first use).
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "printout/page.h"

namespace pmdc {

// The whole document in memory, or why not (cairo missing, out of memory)
// in words that read after the destination's name.
Result<std::vector<std::uint8_t>> pdf_document(const PdfPage& page);

}  // namespace pmdc
