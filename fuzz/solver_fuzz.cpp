// The solver and envelope over any parameter set the acquisition can hand
// over: whatever it returns must be a finite, checked motor, and every stop
// must be an orderly one (a MotorFailure with one line).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/byte_reader.h"

#include "motor/motor_failure.h"
#include "motor/motor_state.h"
#include "motor/solver.h"

namespace {

[[noreturn]] void fail(const char* what, const pmdc::MotorState& m) {
  std::fprintf(stderr,
               "solver_fuzz: %s\n VS=%.17g KE=%.17g KT=%.17g FS=%.17g FD=%.17g RC=%.17g\n"
               " MINRPM=%.17g MAXRPM=%.17g MINAMPS=%.17g MAXAMPS=%.17g MAXINOZ=%.17g\n"
               " AMPHP=%.17g MAXHP=%.17g AMPEFF=%.17g MAXEFF=%.17g\n",
               what, m.VS, m.KE, m.KT, m.FS, m.FD, m.RC, m.MINRPM, m.MAXRPM, m.MINAMPS, m.MAXAMPS,
               m.MAXINOZ, m.AMPHP, m.MAXHP, m.AMPEFF, m.MAXEFF);
  std::abort();
}

// Either any finite positive double (8 raw bytes, little-endian) or a
// readable one (3 bytes): a 16-bit mantissa times a power of ten from
// 1e-12 to 1e12, so that realistic motors are reached as easily as the
// extremes. Seed: 12 volts is E0 2E 09 (12000 times 1e-3).
double positive_value(pmdc::fuzz::ByteReader& in, bool raw) {
  if (raw) {
    const std::uint64_t bits = in.quad() & ~(std::uint64_t{1} << 63);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0;
  }
  const double mantissa = in.word();
  const int exponent = in.byte() % 25 - 12;
  return mantissa * std::pow(10.0, exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Byte 0: bit 0 FINDKE (and FINDKT), 2 FINDFS, 3 FINDFD, 4 FINDRC, 5 FS = 0,
  // 6 FD = 0, 7 raw doubles. Then VS and the given ones of KE, FS, FD, RC, then the points.
  pmdc::fuzz::ByteReader in(data, size);
  const auto flags = in.byte();
  const bool raw = (flags & 0x80) != 0;

  pmdc::MotorState m;
  m.FINDKE = (flags & 1) != 0;
  // A given KT turns into a given KE during acquisition, so a blank KE
  // always comes with a blank KT. Bit 1 is spare.
  m.FINDKT = m.FINDKE;
  m.FINDFS = (flags & 4) != 0;
  m.FINDFD = (flags & 8) != 0;
  m.FINDRC = (flags & 16) != 0;
  // What the acquisition guarantees: VS, KE, KT, RC above zero, FS and FD
  // zero or above (a zero byte gives exact zeros often enough).
  // A blank parameter holds 0 (its value is never read).
  m.VS = positive_value(in, raw);
  m.KE = m.FINDKE ? 0.0 : positive_value(in, raw);
  m.KT = m.FINDKT ? 0.0 : static_cast<double>(pmdc::TE * m.KE);
  m.FS = (m.FINDFS || (flags & 32)) ? 0.0 : positive_value(in, raw);
  m.FD = (m.FINDFD || (flags & 64)) ? 0.0 : positive_value(in, raw);
  m.RC = m.FINDRC ? 0.0 : positive_value(in, raw);
  if (m.VS <= 0 || (!m.FINDKE && (m.KE <= 0 || m.KT <= 0)) || (!m.FINDRC && m.RC <= 0)) return 0;

  // One data point per flag, each above zero, no voltage or speed repeated.
  const int points = m.FINDKE + m.FINDFS + m.FINDFD + m.FINDRC;
  m.DATAPOINTS = static_cast<std::uint16_t>(points);
  for (int n = 1; n <= points; ++n) {
    m.VOLTS[n] = positive_value(in, raw);
    m.RPM[n] = positive_value(in, raw);
    if (m.VOLTS[n] <= 0 || m.RPM[n] <= 0) return 0;
    for (int k = 1; k < n; ++k) {
      if (m.VOLTS[k] == m.VOLTS[n] || m.RPM[k] == m.RPM[n]) return 0;
    }
  }
  const auto volts = m.VOLTS;
  const auto rpm = m.RPM;

  try {
    pmdc::GETMISSINGPARAMETERS(m);
  } catch (const pmdc::MotorFailure& failure) {
    const std::string line = failure.what();
    if (line.empty()) fail("failure without a message", m);
    if (line.find('\n') != std::string::npos) fail("failure message is not one line", m);
    return 0;
  }

  if (m.FINDKE || m.FINDKT || m.FINDFS || m.FINDFD || m.FINDRC) fail("a flag left set", m);
  if (m.DATAPOINTS != points || m.VOLTS != volts || m.RPM != rpm) fail("data points changed", m);
  const double params[] = {m.VS, m.KE, m.KT, m.FS, m.FD, m.RC};
  for (double v : params) {
    if (!std::isfinite(v)) fail("a parameter is not finite", m);
  }
  if (!(m.KE > 0 && m.KT > 0 && m.RC > 0 && m.VS > 0 && m.FS >= 0 && m.FD >= 0)) {
    fail("a parameter outside its checked range", m);
  }
  if (m.MAXINOZ < 0) fail("returned with a stalled motor", m);
  const double envelope[] = {m.MINRPM, m.MAXRPM, m.MINAMPS, m.MAXAMPS, m.MAXINOZ,
                             m.AMPHP,  m.MAXHP,  m.AMPEFF,  m.MAXEFF};
  for (double v : envelope) {
    if (!std::isfinite(v)) fail("an envelope value is not finite", m);
  }
  return 0;
}
