// The motor description reader over any bytes: it refuses or reads, never
// faults; what it reads and can derive is written and read back to the same
// six parameters.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/motor_description.h"
#include "motor/described_motor.h"
#include "motor/units.h"

namespace {

bool finite(const pmdc::MotorState& m) {
  for (const double v : {m.VS, m.KE, m.KT, m.FS, m.FD, m.RC}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool same(const pmdc::MotorState& a, const pmdc::MotorState& b) {
  return a.VS == b.VS && a.KE == b.KE && a.KT == b.KT && a.FS == b.FS && a.FD == b.FD &&
         a.RC == b.RC;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)pmdc::parse_unit(text);
  const pmdc::Result<pmdc::DescriptionReading> reading = pmdc::read_motor_description(text);
  if (!reading) return 0;
  const pmdc::Result<pmdc::MotorState> motor = pmdc::motor_from_description(reading->motor);
  if (!motor || !finite(*motor)) return 0;
  const std::string written =
      pmdc::format_motor_description(pmdc::description_of(*motor, reading->motor.name));
  const pmdc::Result<pmdc::DescriptionReading> again = pmdc::read_motor_description(written);
  if (!again) std::abort();
  const pmdc::Result<pmdc::MotorState> back = pmdc::motor_from_description(again->motor);
  if (!back || !same(*motor, *back) || again->motor.name != reading->motor.name) std::abort();
  return 0;
}
