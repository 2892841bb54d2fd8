// The words that go with the chart where its small print cannot be read:
// the keys' hint, and the panel's six parameters and the operating
// envelope as lines of text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "motor/motor_state.h"

namespace pmdc {

inline constexpr std::string_view KEY_HINT = "P print, S save, any other key ends";

// The parameters, then the envelope (then the gear and the continuous
// limit, where the motor has them), each flowed into lines of at most
// width characters (80: the narrowest terminal in common use).
std::vector<std::string> chart_text_lines(const MotorState& motor, std::size_t width = 80);

}  // namespace pmdc
