// Numbers on the major ticks of all four edges, the efficiency percentages
// inside the right edge, and the spaced-out axis titles.
#include "chart/labels.h"

#include <cstdlib>

#include "chart/black_behind_text.h"

namespace pmdc {

namespace {

constexpr std::uint16_t SCALE = 40;  // pixels per labelled division
// The most title cells that fit across (64) or down (48) the screen.
constexpr std::size_t MAX_HORZ_TITLE = 64;
constexpr std::size_t MAX_VERT_TITLE = 48;

void out_text(Bgi& bgi, std::uint16_t x, std::uint16_t y, std::string_view text) {
  bgi.OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
}

std::string word_text(unsigned value) {
  return std::to_string(static_cast<std::uint16_t>(value));
}

}  // namespace

void LABELMANS(const CHARTCONTEXT& context, Bgi& bgi, GRAPHICS::Raster& raster, std::uint16_t MAN1,
               std::uint16_t COL1, std::uint16_t MAN2, std::uint16_t COL2, std::uint16_t MAN3,
               std::uint16_t COL3, std::uint16_t MAN4, std::uint16_t COL4) {
  const std::uint16_t H = context.RANGEX / 5;
  const std::uint16_t V = context.RANGEY / 5;
  for (std::uint16_t INDEX = 0; INDEX <= H; ++INDEX) {
    const auto x = static_cast<std::uint16_t>(context.MINX + SCALE * INDEX);
    // Centred on the tick: the middle falls half a pixel right of column x.
    const std::string LABEL1 = word_text(MAN1 * INDEX);
    const auto SIZE1 = static_cast<std::uint16_t>(4 * LABEL1.size() - 1);
    bgi.SetColor(COL1);
    out_text(bgi, static_cast<std::uint16_t>(x - SIZE1),
             static_cast<std::uint16_t>(context.MAXY + 12), LABEL1);
    const std::string LABEL3 = word_text(MAN3 * INDEX);
    const auto SIZE3 = static_cast<std::uint16_t>(4 * LABEL3.size() - 1);
    bgi.SetColor(COL3);
    out_text(bgi, static_cast<std::uint16_t>(x - SIZE3),
             static_cast<std::uint16_t>(context.MINY - 18), LABEL3);
  }
  for (std::uint16_t INDEX = 0; INDEX <= V; ++INDEX) {
    const auto y = static_cast<std::uint16_t>(context.MINY + SCALE * INDEX);
    const auto top = static_cast<std::uint16_t>(y - 3);
    const std::uint16_t divisions = V - INDEX;
    // Right-aligned against the left ticks.
    const std::string LABEL2 = word_text(divisions * MAN2);
    const auto SIZE2 = static_cast<std::uint16_t>(8 * LABEL2.size() + 6);
    bgi.SetColor(COL2);
    out_text(bgi, static_cast<std::uint16_t>(context.MINX - 6 - SIZE2), top, LABEL2);
    const std::string LABEL4 = word_text(divisions * MAN4);
    const std::uint16_t SIZE4 = 8;
    bgi.SetColor(COL4);
    out_text(bgi, static_cast<std::uint16_t>(context.MAXX + 6 + SIZE4), top, LABEL4);
    if (INDEX > 0 && INDEX < V) {
      const std::string LABEL5 = word_text(divisions * 10u) + "%";
      const std::uint16_t SIZE5 = 28;
      const auto left = static_cast<std::uint16_t>(context.MAXX - 6 - SIZE5);
      bgi.SetColor(8);
      // Inside the frame, where the curves run: clear the cells first.
      BLACKBEHINDTEXT(raster, left, top, 21, 6);
      out_text(bgi, left, top, LABEL5);
    }
  }
}

std::string title_with_suffix(std::string_view MESS, std::int16_t E, std::size_t MAX_SIZE) {
  std::string title(MESS);
  if (E < 0) title += " / 1";
  if (E > 0) title += " * 1";
  const auto zeros = static_cast<std::size_t>(std::abs(static_cast<int>(E)));
  if (title.size() + zeros <= MAX_SIZE) return title + std::string(zeros, '0');
  return title + "E" + std::to_string(zeros);
}

void SETUP(Bgi& bgi, std::uint16_t COL, std::uint16_t& SIZE, std::string& MESS, std::int16_t E,
           std::size_t MAX_SIZE) {
  bgi.SetColor(COL);
  MESS = title_with_suffix(MESS, E, MAX_SIZE);
  SIZE = static_cast<std::uint16_t>(MESS.size());
}

void PRINTHORZTEXT(Bgi& bgi, std::uint16_t Y, std::uint16_t COL, std::string_view MESSAGE,
                   std::int16_t E) {
  std::string text(MESSAGE);
  std::uint16_t SIZE = 0;
  SETUP(bgi, COL, SIZE, text, E, MAX_HORZ_TITLE);
  const auto X = static_cast<std::uint16_t>(322 - (SIZE * PITCH) / 2);
  for (std::uint16_t INDEX = 1; INDEX <= SIZE; ++INDEX) {
    out_text(bgi, static_cast<std::uint16_t>(X + PITCH * (INDEX - 1)), Y,
             text.substr(INDEX - 1, 1));
  }
}

void PRINTVERTTEXT(Bgi& bgi, std::uint16_t X, std::uint16_t COL, std::string_view MESSAGE,
                   std::int16_t E) {
  std::string text(MESSAGE);
  std::uint16_t SIZE = 0;
  SETUP(bgi, COL, SIZE, text, E, MAX_VERT_TITLE);
  const auto Y = static_cast<std::uint16_t>(232 - (SIZE * PITCH) / 2);
  for (std::uint16_t INDEX = 1; INDEX <= SIZE; ++INDEX) {
    out_text(bgi, X, static_cast<std::uint16_t>(Y + PITCH * INDEX), text.substr(INDEX - 1, 1));
  }
}

void LABELEXPS(Bgi& bgi, std::int16_t EXP1, std::uint16_t COL1, std::int16_t EXP2,
               std::uint16_t COL2, std::int16_t EXP3, std::uint16_t COL3, std::int16_t EXP4,
               std::uint16_t COL4) {
  PRINTHORZTEXT(bgi, 470, COL1, "AMPS", EXP1);
  PRINTVERTTEXT(bgi, 0, COL2, "RPM", EXP2);
  PRINTHORZTEXT(bgi, 0, COL3, "IN*OZ", EXP3);
  PRINTVERTTEXT(bgi, 630, COL4, "HP", EXP4);
}

}  // namespace pmdc
