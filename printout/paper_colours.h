// What each screen colour prints as on white paper.
#pragma once

#include "printout/page.h"

namespace pmdc {

inline constexpr Rgb PAPER_WHITE{255, 255, 255};
inline constexpr Rgb BLACK_INK{0, 0, 0};

// The least contrast a colour keeps against the paper, as the usual rule
// for lines and graphics (WCAG 2, non-text contrast) asks of a screen.
inline constexpr double LEAST_CONTRAST = 3.0;

// Contrast ratio of a colour against white paper, 1 to 21.
double contrast_on_paper(Rgb colour);

// Black, the background, is the paper; white is black ink; every other
// colour prints as it is on the screen, darkened (its hue kept) just enough
// to stand LEAST_CONTRAST against the paper: yellow and the light colours
// would all but vanish on white.
Rgb on_paper(Rgb shown);

}  // namespace pmdc
