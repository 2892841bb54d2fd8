// The maths library is not loaded at start: its seven functions that the
// program calls are defined here and go to libm, loaded on the first call,
// so a run that needs none of them (a headless printout) maps one shared
// object less, which was about a tenth of the cost of starting a process
// here. Linked into the program only; the tests and the fuzzers call libm
// as it is. The two of them that the chart's runs call are done here
// exactly as libm does them, without loading it: ldexpl where the result is
// a normal number (a product by a power of two is then exact), lround below
// 2^62 (where adding a half is exact in the 64-bit significand).
#include <dlfcn.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* maths_library() {
  static void* const handle = [] {
    void* opened = ::dlopen("libm.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (opened == nullptr) {
      const char* reason = ::dlerror();
      std::fprintf(stderr, "pmdc: cannot load the maths library (%s)\n",
                   reason ? reason : "libm.so.6");
      std::abort();
    }
    return opened;
  }();
  return handle;
}

template <typename Function>
Function maths_function(const char* name) {
  void* found = ::dlsym(maths_library(), name);
  if (found == nullptr) {
    std::fprintf(stderr, "pmdc: the maths library lacks %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

// 2^e for e in the exponent range of normal extended numbers.
long double power_of_two(int e) {
  constexpr int BIAS = 16383;
  const std::uint64_t significand = std::uint64_t{1} << 63;  // the explicit integer bit
  const auto exponent = static_cast<std::uint16_t>(e + BIAS);
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &exponent, sizeof exponent);
  long double p = 0;
  std::memcpy(&p, bytes, sizeof p);
  return p;
}

bool finite_normal(long double v) {
  return v - v == 0 && (v >= LDBL_MIN || v <= -LDBL_MIN);
}

}  // namespace

extern "C" {

long double ldexpl(long double x, int e) noexcept {
  if (e >= LDBL_MIN_EXP - 1 && e <= LDBL_MAX_EXP - 1) {
    const long double product = x * power_of_two(e);
    if (finite_normal(product)) return product;
  }
  static const auto f = maths_function<long double (*)(long double, int)>("ldexpl");
  return f(x, e);
}

long lround(double x) noexcept {
  constexpr long double EXACT_HALVES = 4611686018427387904.0L;  // 2^62
  const long double v = x;
  if (v > -EXACT_HALVES && v < EXACT_HALVES) return static_cast<long>(v >= 0 ? v + 0.5L : v - 0.5L);
  static const auto f = maths_function<long (*)(double)>("lround");
  return f(x);
}

long double sqrtl(long double x) noexcept {
  static const auto f = maths_function<long double (*)(long double)>("sqrtl");
  return f(x);
}

long double fmodl(long double x, long double y) noexcept {
  static const auto f = maths_function<long double (*)(long double, long double)>("fmodl");
  return f(x, y);
}

long double expl(long double x) noexcept {
  static const auto f = maths_function<long double (*)(long double)>("expl");
  return f(x);
}

long double powl(long double x, long double y) noexcept {
  static const auto f = maths_function<long double (*)(long double, long double)>("powl");
  return f(x, y);
}

double pow(double x, double y) noexcept {
  static const auto f = maths_function<double (*)(double, double)>("pow");
  return f(x, y);
}

}  // extern "C"
