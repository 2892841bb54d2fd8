// The maths library is loaded when the program first calls into it, not at
// every start: a headless printout calls none of its functions, and mapping
// and relocating it was a few per cent of such a run. The linker points the
// program's calls of the functions below here (--wrap, see
// app/CMakeLists.txt), so the program defines none of the library's own
// names; the tests and the fuzzers call the library as it is.
#include <cstdio>
#include <cstdlib>

#include "common/shown_text.h"
#include "host/run_time_library.h"
#include "host/signals/terminal_rescue.h"

namespace pmdc {
namespace {

struct MathsLibrary {
  long double (*fmodl)(long double, long double) = nullptr;
  double (*ldexp)(double, int) = nullptr;
  long (*lround)(double) = nullptr;
  double (*pow)(double, double) = nullptr;
  long double (*powl)(long double, long double) = nullptr;
  long double (*sqrtl)(long double) = nullptr;
};

Result<MathsLibrary> load_maths() {
  RunTimeLibrary library("the maths library", "libm.so.6");
  if (Status opened = library.open(); !opened) return Failure{opened.error()};
  MathsLibrary maths;
  library.bind("fmodl", maths.fmodl);
  library.bind("ldexp", maths.ldexp);
  library.bind("lround", maths.lround);
  library.bind("pow", maths.pow);
  library.bind("powl", maths.powl);
  library.bind("sqrtl", maths.sqrtl);
  if (Status complete = library.complete(); !complete) return Failure{complete.error()};
  return maths;
}

// Without the library no result can be worked out: the run ends, saying why.
const MathsLibrary& maths() {
  const Result<const MathsLibrary*> loaded = load_once<MathsLibrary>(load_maths);
  if (!loaded) {
    terminal_rescue::send_held_output();
    std::fprintf(stderr, "pmdc: %s\n", printable(loaded.error()).c_str());
    std::abort();
  }
  return **loaded;
}

}  // namespace
}  // namespace pmdc

// The names the linker gives the wrapped functions.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
long double __wrap_fmodl(long double x, long double y) {
  return pmdc::maths().fmodl(x, y);
}
double __wrap_ldexp(double x, int e) {
  return pmdc::maths().ldexp(x, e);
}
long __wrap_lround(double x) {
  return pmdc::maths().lround(x);
}
double __wrap_pow(double x, double y) {
  return pmdc::maths().pow(x, y);
}
long double __wrap_powl(long double x, long double y) {
  return pmdc::maths().powl(x, y);
}
long double __wrap_sqrtl(long double x) {
  return pmdc::maths().sqrtl(x);
}
}
// NOLINTEND(bugprone-reserved-identifier)
