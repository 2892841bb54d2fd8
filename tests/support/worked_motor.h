// The worked example motor (VS 12, KE 5, FS 2, FD 0.5, RC 2) and motors
// given the same way: KT follows from KE exactly as the program computes
// it, in extended precision and stored as a double.
#pragma once

#include "motor/motor_state.h"

namespace pmdc::testing {

inline double kt_for(double KE) {
  return static_cast<double>(TE * static_cast<long double>(KE));
}

// Every parameter given, the torque constant too, nothing to solve, no
// envelope yet.
inline MotorState motor_with_constants(double VS, double KE, double KT, double FS, double FD,
                                       double RC) {
  MotorState m;
  m.VS = VS;
  m.KE = KE;
  m.KT = KT;
  m.FS = FS;
  m.FD = FD;
  m.RC = RC;
  return m;
}

// The same with KT from KE, as the program computes it.
inline MotorState motor_with(double VS, double KE, double FS, double FD, double RC) {
  return motor_with_constants(VS, KE, kt_for(KE), FS, FD, RC);
}

inline MotorState worked_motor() {
  return motor_with(12, 5, 2, 0.5, 2);
}

// The no-load speed of the worked motor at 12 V: a measured point that
// solves back to its static friction.
inline constexpr double WORKED_RPM_AT_12V = 2216.1447859810396;

}  // namespace pmdc::testing
