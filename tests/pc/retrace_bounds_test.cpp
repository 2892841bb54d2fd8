// Loading the DAC waits for a vertical retrace; an adapter whose status bit
// never moves (a frozen clock) must not hold the program for ever.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"
#include "tests/support/deadline.h"

namespace {

using pmdc::testing::finishes_within_deadline;

struct Clock {
  const char* name;
  std::uint64_t frozen_at;
};

void PrintTo(const Clock& c, std::ostream* os) {
  *os << c.name;
}

class RetraceBounds : public ::testing::TestWithParam<Clock> {};

TEST_P(RetraceBounds, palette_load_returns_with_a_frozen_retrace_clock) {
  const std::uint64_t tick = GetParam().frozen_at;
  pmdc::vga::Adapter adapter([tick] { return tick; });
  pmdc::GRAPHICS::Raster raster(adapter);
  std::array<std::uint8_t, 48> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i);
  const auto thrown =
      finishes_within_deadline(GetParam().name, [&] { raster.WRITEPALETTE(16, 0, rgb.data()); });
  EXPECT_FALSE(thrown);
  // The colours still arrive.
  EXPECT_EQ(adapter.dac(15).r, 45);
  EXPECT_EQ(adapter.dac(15).b, 47);
}

// Which tick values put the status bit into retrace is the adapter's own
// choice, so the clock is frozen at several points of any plausible cycle.
const Clock kClocks[] = {{"tick_0", 0},
                         {"tick_1", 1},
                         {"tick_1000", 1000},
                         {"tick_100000", 100000},
                         {"tick_max", ~std::uint64_t{0}}};

INSTANTIATE_TEST_SUITE_P(FrozenClocks, RetraceBounds, ::testing::ValuesIn(kClocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetraceBounds, palette_load_returns_with_the_default_clock) {
  pmdc::vga::Adapter adapter;
  pmdc::GRAPHICS::Raster raster(adapter);
  const std::uint8_t white[3] = {63, 63, 63};
  const auto thrown = finishes_within_deadline("default clock", [&] {
    for (int i = 0; i < 256; ++i) raster.WRITEPALETTE(1, static_cast<std::uint16_t>(i), white);
  });
  EXPECT_FALSE(thrown);
  EXPECT_EQ(adapter.dac(255).g, 63);
}

}  // namespace
