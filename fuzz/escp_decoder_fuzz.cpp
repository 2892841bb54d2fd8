// The test suite's ESC/P player over any stream: it must end, report rather
// than crash, and never invent dots (a data byte holds at most 8 of them).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "tests/support/escp_decoder.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "escp_decoder_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = pmdc::escp::decode(std::span<const std::uint8_t>(data, size));
  std::size_t dots = decoded.unfinished.dots.size();
  for (const auto& page : decoded.pages) dots += page.dots.size();
  if (dots > 8 * size) fail("more dots than the stream has bits");
  if (decoded.pages.size() > size) fail("more pages than form feeds");
  if (decoded.problems.size() > size) fail("more problems than bytes");
  if (decoded.resets < 0 || decoded.line_spacing < 0) fail("negative count or spacing");

  // The top three strips of a printout at the dump's pitches (80 dots per
  // inch across, 72 down); a whole page per input would slow fuzzing tenfold.
  for (const auto* page :
       {&decoded.unfinished, decoded.pages.empty() ? nullptr : &decoded.pages[0]}) {
    if (!page) continue;
    const auto map = pmdc::escp::rasterize(*page, 640, 24, pmdc::escp::X_UNITS_PER_INCH / 80,
                                           pmdc::escp::Y_UNITS_PER_INCH / 72);
    if (map.bits.size() != 640u * 24u) fail("bitmap of the wrong size");
    std::size_t lit = 0;
    for (auto b : map.bits) lit += b != 0;
    if (lit + static_cast<std::size_t>(map.stray) > page->dots.size()) {
      fail("bitmap holds more than the page's dots");
    }
  }
  return 0;
}
