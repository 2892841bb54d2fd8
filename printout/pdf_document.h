// The printed page as a one-page PDF, written by cairo (loaded on first use).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printout/page.h"

namespace pmdc {

// The whole document in memory; nullopt with a reason in error (cairo
// missing, out of memory) that reads after the destination's name.
std::optional<std::vector<std::uint8_t>> pdf_document(const PdfPage& page, std::string& error);

}  // namespace pmdc
