// The printed page as a PNG image, indexed colour at its resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/page.h"

namespace pmdc {

// nullopt with a reason in error that reads after the destination's name.
std::optional<std::vector<std::uint8_t>> png_document(const PageImage& page, double dots_per_inch,
                                                      std::string& error);

}  // namespace pmdc
