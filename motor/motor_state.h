// The motor: parameters, the flags of those still to be solved, the measured
// no-load points and the operating envelope. One value of it
// is owned by the main sequence and handed to every stage.
#pragma once

#include <array>
#include <cstdint>

#include <optional>

#include "motor/gear.h"
#include "motor/parameter_sources.h"
#include "motor/winding.h"

namespace pmdc {

// Inch-ounces per amp of torque constant for each volt per KRPM.
inline constexpr long double TE = 1.3524L;
// Watts per horsepower.
inline constexpr long double WH = 745.7L;

struct MotorState {
  double VS = 0;  // supply voltage, volts
  double KE = 0;  // voltage constant, volts per KRPM
  double KT = 0;  // torque constant, inch-ounces per amp
  double FS = 0;  // static drag friction, inch-ounces
  double FD = 0;  // damping friction, inch-ounces per KRPM
  double RC = 0;  // total resistance, ohms

  bool FINDKE = false;
  bool FINDKT = false;
  bool FINDFS = false;
  bool FINDFD = false;
  bool FINDRC = false;

  // Data points 1 to DATAPOINTS; index 0 is unused so the numbers read as written.
  std::uint16_t DATAPOINTS = 0;
  std::array<double, 5> VOLTS{};
  std::array<double, 5> RPM{};

  double MINRPM = 0;
  double MAXRPM = 0;
  double MINAMPS = 0;
  double MAXAMPS = 0;
  double MAXINOZ = 0;
  double AMPHP = 0;
  double MAXHP = 0;
  double AMPEFF = 0;
  double MAXEFF = 0;

  // How each parameter came to be, set as the parameters are acquired.
  ParameterSources sources;

  // The winding's temperature model, its thermal limit where the
  // description gives one, and a gearbox behind the shaft.
  Winding winding;
  std::optional<ThermalLimit> thermal;
  std::optional<Gear> gear;
};

}  // namespace pmdc
