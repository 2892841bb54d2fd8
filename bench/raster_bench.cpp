// Raster primitives on the adapter model, each measured beside a plain
// memset or memcpy of the same number of bytes; the summary prints the
// ratios of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/raster/GRAPHICS.h"
#include "pc/vga/adapter.h"

namespace {

using pmdc::GRAPHICS::Raster;
using pmdc::vga::Adapter;

constexpr std::size_t PLANE_MEMORY = 4 * 65536;    // every byte of the four planes
constexpr std::size_t VISIBLE_PLANES = 4 * 38400;  // the shown part of them
constexpr std::size_t SCREEN_256 = 640 * 480;      // one byte per pixel
constexpr int VECTORS = 10000;

// Both endpoints belong to the line, so one with equal ends still counts as one pixel in
// vector_bytes.
struct Line {
  std::uint16_t x1, y1, x2, y2;
};

// Built once on first use from a fixed seed, so vector_bytes counts the very lines that
// DRAWVECTOR_10000 draws. Its memset baseline is sized from that count and would no longer match
// if the two saw different lists.
const std::vector<Line>& random_lines() {
  static const std::vector<Line> lines = [] {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> x(0, 639), y(0, 479);
    std::vector<Line> out;
    for (int i = 0; i < VECTORS; ++i)
      out.push_back({static_cast<std::uint16_t>(x(rng)), static_cast<std::uint16_t>(y(rng)),
                     static_cast<std::uint16_t>(x(rng)), static_cast<std::uint16_t>(y(rng))});
    return out;
  }();
  return lines;
}

// Display bytes the vectors write: four plane bytes per pixel.
std::size_t vector_bytes() {
  std::size_t pixels = 0;
  for (const Line& l : random_lines()) {
    // A line has as many pixels as its longer axis has steps, plus one for the starting point.
    // From (10, 20) to (110, 50), dx is 100 and dy is 30, which gives 101 pixels and 404 plane
    // bytes.
    const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
    pixels += static_cast<std::size_t>(std::max(dx, dy) + 1);
  }
  return 4 * pixels;
}

// The adapter has to stay declared before the raster: members are built in declaration order, and
// the raster is constructed from the adapter.
struct Planar {
  Planar() : raster(vga) {
    vga.bios_set_mode(pmdc::vga::MODE_640X480X16);
    raster.SETPIXELFUNCT(pmdc::GRAPHICS::FUNCTIONREP);
    raster.SETBITPATTERN(0xFFFF);
    raster.SETPIXELCOLOR(7);
  }
  Adapter vga;
  Raster raster;
};

// The byte count is the whole 262,144 bytes of plane memory, not just the shown part, to match the
// memset of the same size in the summary.
void ERASEDISPLAY(benchmark::State& state) {
  auto p = std::make_unique<Planar>();
  for (auto _ : state) {
    p->raster.ERASEDISPLAY();
    benchmark::DoNotOptimize(p->vga.plane_word(1234));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PLANE_MEMORY));
}

void rectangle(benchmark::State& state, std::uint16_t pattern) {
  auto p = std::make_unique<Planar>();
  // Replaces the solid pattern set by Planar's constructor, so solid and dotted runs differ in
  // nothing but these sixteen bits.
  p->raster.SETBITPATTERN(pattern);
  for (auto _ : state) {
    p->raster.DRAWRECTANGLE(0, 0, 639, 479);
    benchmark::DoNotOptimize(p->vga.plane_word(1234));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * VISIBLE_PLANES));
}
void DRAWRECTANGLE_solid(benchmark::State& state) {
  rectangle(state, 0xFFFF);
}
void DRAWRECTANGLE_dotted(benchmark::State& state) {
  // 0xCCCC is 1100 repeated four times: bits set and clear in pairs, half of them set.
  rectangle(state, 0xCCCC);
}

void DRAWVECTOR_10000(benchmark::State& state) {
  auto p = std::make_unique<Planar>();
  // Fetched before the timed loop, so generating the lines is not part of the measurement.
  const auto& lines = random_lines();
  for (auto _ : state) {
    for (const Line& l : lines) p->raster.DRAWVECTOR(l.x1, l.y1, l.x2, l.y2);
    benchmark::DoNotOptimize(p->vga.plane_word(1234));
  }
}

void PAINTRASTER_screen(benchmark::State& state) {
  auto vga = std::make_unique<Adapter>();
  vga->bios_set_mode(pmdc::vga::MODE_640X480X256);
  Raster raster(*vga);
  std::vector<std::uint8_t> picture(SCREEN_256);
  // 640 is not a multiple of 251, so neighbouring rows differ: row 0 starts with 0, row 1 with 640
  // % 251 = 138.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 251);
  for (auto _ : state) {
    for (std::uint16_t y = 0; y < 480; ++y) raster.PAINTRASTER(0, y, 640, picture.data() + 640 * y);
    benchmark::DoNotOptimize(vga->linear_byte(1234));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SCREEN_256));
}

void memset_bytes(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)));
  unsigned char value = 0;
  for (auto _ : state) {
    // The fill value changes with each pass, starting at 1 and wrapping from 255 to 0, so no pass
    // repeats the store before it.
    std::memset(buffer.data(), ++value, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Source and destination in one buffer, apart by an odd number of cache
// lines: two separate allocations of the same size can sit a multiple of
// 4 KiB apart, and the copy then stalls on false address aliasing.
struct CopyBuffers {
  // The gap is 4096 + 320 = 4416 bytes, or 69 lines of 64 bytes. For 307,200 bytes, itself 75 x
  // 4096, source and destination end up 320 bytes apart modulo 4 KiB. The destination ends exactly
  // at the buffer's end, so this size and the offset in to() must change together.
  explicit CopyBuffers(std::size_t n) : buffer(2 * n + 4096 + 320, 5), size(n) {}
  const std::uint8_t* from() const { return buffer.data(); }
  std::uint8_t* to() { return buffer.data() + size + 4096 + 320; }
  std::vector<std::uint8_t> buffer;
  std::size_t size;
};

void memcpy_bytes(benchmark::State& state) {
  CopyBuffers b(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::memcpy(b.to(), b.from(), b.size);
    benchmark::DoNotOptimize(b.to());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same bytes as 480 copies of one line each, as PAINTRASTER gets them:
// a single large memcpy may bypass the cache and is then no fair match.
void memcpy_lines(benchmark::State& state) {
  CopyBuffers b(SCREEN_256);
  for (auto _ : state) {
    for (std::size_t y = 0; y < 480; ++y) std::memcpy(b.to() + 640 * y, b.from() + 640 * y, 640);
    benchmark::DoNotOptimize(b.to());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SCREEN_256));
}

// The console output as usual, and the times kept for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The fastest repetition: the least disturbed by the rest of the machine.
    for (const Run& run : runs) {
      // Failed runs have no usable time, and aggregates such as mean or median are not
      // measurements of their own.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // The accumulated time covers the run's whole loop, so dividing by the iterations gives
      // seconds for one pass.
      const double s = run.real_accumulated_time / static_cast<double>(run.iterations);
      std::string name = run.run_name.function_name;
      // The argument becomes part of the key, as in "memset/262144"; without it the three memset
      // sizes would share one entry and only the fastest would remain.
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      const auto it = seconds_.find(name);
      if (it == seconds_.end() || s < it->second) seconds_[name] = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Returns 0.0 for a name that was never recorded, which print_summary takes as the sign to leave
  // the pair out.
  double seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

// The baseline is a std::string because one of the names is put together at run time. The aim is
// only printed, never compared with the ratio.
struct Pair {
  const char* subject;
  std::string baseline;
  const char* aim;
};

void print_summary(const RatioReporter& reporter, const std::vector<Pair>& pairs) {
  std::printf("\n%-24s %-22s %12s %12s %8s  %s\n", "routine", "baseline", "routine us",
              "baseline us", "ratio", "aim");
  for (const Pair& p : pairs) {
    const double s = reporter.seconds(p.subject), b = reporter.seconds(p.baseline);
    if (s == 0.0 || b == 0.0) continue;  // filtered out of this run
    std::printf("%-24s %-22s %12.1f %12.1f %8.2f  %s\n", p.subject, p.baseline.c_str(), s * 1e6,
                b * 1e6, s / b, p.aim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Needed before registration, since it is the argument of the third memset and later part of its
  // name.
  const auto vectors = static_cast<std::int64_t>(vector_bytes());
  benchmark::RegisterBenchmark("ERASEDISPLAY", ERASEDISPLAY);
  benchmark::RegisterBenchmark("memset", memset_bytes)->Arg(PLANE_MEMORY);
  benchmark::RegisterBenchmark("DRAWRECTANGLE_solid", DRAWRECTANGLE_solid);
  benchmark::RegisterBenchmark("DRAWRECTANGLE_dotted", DRAWRECTANGLE_dotted);
  benchmark::RegisterBenchmark("memset", memset_bytes)->Arg(VISIBLE_PLANES);
  benchmark::RegisterBenchmark("DRAWVECTOR_10000", DRAWVECTOR_10000);
  benchmark::RegisterBenchmark("memset", memset_bytes)->Arg(vectors);
  benchmark::RegisterBenchmark("PAINTRASTER_screen", PAINTRASTER_screen);
  benchmark::RegisterBenchmark("memcpy", memcpy_bytes)->Arg(SCREEN_256);
  benchmark::RegisterBenchmark("memcpy_lines", memcpy_lines);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::string vec = "memset/" + std::to_string(vectors);
  // Baseline names must equal the reporter's keys exactly. The numbers are PLANE_MEMORY,
  // VISIBLE_PLANES and SCREEN_256 written out, so changing a constant without its name here makes
  // the row vanish silently.
  print_summary(reporter, {{"ERASEDISPLAY", "memset/262144", "within 2x"},
                           {"DRAWRECTANGLE_solid", "memset/153600", "within 10x"},
                           {"DRAWRECTANGLE_dotted", "memset/153600", ""},
                           {"DRAWVECTOR_10000", vec, "pixels x 4 plane bytes"},
                           {"PAINTRASTER_screen", "memcpy/307200", ""},
                           {"PAINTRASTER_screen", "memcpy_lines", "480 x 640 bytes"}});
  return 0;
}
