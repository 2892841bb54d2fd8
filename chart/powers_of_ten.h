// 10^E as the chart's scales use it, the same value in every build.
#pragma once

#include "motor/extended.h"

namespace pmdc {

// Every decimal exponent the scale of a double can have, and a margin.
inline constexpr int LOWEST_POWER_OF_TEN = -330;
inline constexpr int HIGHEST_POWER_OF_TEN = 310;

Extended power_of_ten(int E);

}  // namespace pmdc
