// Axis numbers, percent labels and axis titles with their power-of-ten
// suffixes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/chart_context.h"
#include "pc/bgi/bgi.h"
#include "pc/raster/GRAPHICS.h"

namespace pmdc {

inline constexpr std::uint16_t PITCH = 10;  // pixels from one title character to the next

void LABELMANS(const CHARTCONTEXT& context, Bgi& bgi, GRAPHICS::Raster& raster, std::uint16_t MAN1,
               std::uint16_t COL1, std::uint16_t MAN2, std::uint16_t COL2, std::uint16_t MAN3,
               std::uint16_t COL3, std::uint16_t MAN4, std::uint16_t COL4);

void LABELEXPS(Bgi& bgi, std::int16_t EXP1, std::uint16_t COL1, std::int16_t EXP2,
               std::uint16_t COL2, std::int16_t EXP3, std::uint16_t COL3, std::int16_t EXP4,
               std::uint16_t COL4);

// MESS with the suffix naming the step the axis numbers count: " / 1" or
// " * 1" and |E| zeros. A run of zeros that would push the title past
// MAX_SIZE characters (off the screen) is written as "1E" and |E| instead.
std::string title_with_suffix(std::string_view MESS, std::int16_t E, std::size_t MAX_SIZE);

// Sets the colour, appends the suffix and gives the title's length.
void SETUP(Bgi& bgi, std::uint16_t COL, std::uint16_t& SIZE, std::string& MESS, std::int16_t E,
           std::size_t MAX_SIZE);

void PRINTHORZTEXT(Bgi& bgi, std::uint16_t Y, std::uint16_t COL, std::string_view MESSAGE,
                   std::int16_t E);
void PRINTVERTTEXT(Bgi& bgi, std::uint16_t X, std::uint16_t COL, std::string_view MESSAGE,
                   std::int16_t E);

}  // namespace pmdc
