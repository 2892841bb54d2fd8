// The side-by-side report of a comparison: one column per motor under its
// name, the six parameters in SI, the envelope and every --at point; three
// motors a block, so that 80 columns hold each block, blocks one under the
// other. A failed motor's column says so, and its reason follows the table.
#pragma once

#include <string>
#include <vector>

#include "app/compare/comparison.h"
#include "app/options.h"

namespace pmdc {

inline constexpr std::size_t MOTORS_PER_BLOCK = 3;

// One line per string, no line ends; no line longer than 79 characters.
std::vector<std::string> side_by_side_lines(const std::vector<ComparedMotor>& motors,
                                            const std::vector<LoadRequest>& loads);

}  // namespace pmdc
