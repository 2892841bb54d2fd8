// Closed-form solution of the blank parameters from the no-load balance
//   TE*KE*(1000*V - KE*n) = RC*(1000*FS + FD*n)
// at the measured points, then the checks on the completed set. Every formula
// is evaluated in extended precision, left to right as written, and rounded
// to a double where its result is stored.
#include "motor/solver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "motor/envelope.h"
#include "motor/extended.h"
#include "motor/motor_failure.h"
#include "motor/number_field.h"

namespace pmdc {
namespace {

using X = Extended;

// Operands of one row: the data points and the parameters, all widened once.
struct Row {
  X V1, N1, V2, N2;
  X KE, FS, FD, RC;
};

Row widen(const MotorState& m) {
  return {m.VOLTS[1], m.RPM[1], m.VOLTS[2], m.RPM[2], m.KE, m.FS, m.FD, m.RC};
}

[[noreturn]] void fail(const std::string& text) {
  throw MotorFailure(text);
}

// A negative quantity under a square root means the points fit no motor;
// a NaN there (never from finite operands) is refused the same way.
X checked_sqrt(X radicand, const char* solved, bool one_point) {
  if (!(radicand >= 0)) {
    fail(std::string(one_point ? "The data point admits" : "The data points admit") +
         " no real solution for " + solved + ".");
  }
  return extended_sqrt(radicand);
}

void solve_one_point(MotorState& m) {
  const Row r = widen(m);
  const X root_te = extended_sqrt(X{TE});
  if (m.FINDKE) {
    const X radicand =
        338100.0L * (r.V1 * r.V1) - (r.N1 * r.N1 * r.FD + 1000.0L * r.FS * r.N1) * r.RC;
    m.KE = (checked_sqrt(radicand, "Ke", true) + 500.0L * root_te * r.V1) / (root_te * r.N1);
    m.FINDKE = false;
  } else if (m.FINDFS) {
    m.FS =
        (TE * (1000.0L * r.KE * r.V1 - r.KE * r.KE * r.N1) - r.FD * r.RC * r.N1) / (1000.0L * r.RC);
    m.FINDFS = false;
  } else if (m.FINDFD) {
    m.FD = (1000.0L * (TE * r.KE * r.V1 - r.FS * r.RC) - TE * (r.KE * r.KE * r.N1)) / (r.N1 * r.RC);
    m.FINDFD = false;
  } else if (m.FINDRC) {
    if (r.FS == 0 && r.FD == 0) DIVIDEBYZEROERROR("Rc", "Fs and Fd");
    m.RC = (1000.0L * r.V1 - r.KE * r.N1) * (TE * r.KE) / (r.N1 * r.FD + 1000.0L * r.FS);
    m.FINDRC = false;
  }
}

void solve_ke_fs(MotorState& m) {
  const Row r = widen(m);
  const X root_te = extended_sqrt(X{TE});
  const X radicand = 338100.0L * (r.V2 * r.V2 + r.V1 * r.V1 - 2.0L * r.V1 * r.V2) +
                     (2.0L * r.N1 * r.N2 - r.N1 * r.N1 - r.N2 * r.N2) * (r.FD * r.RC);
  const X S = checked_sqrt(radicand, "Ke and Fs", false);
  m.KE = ((r.V2 - r.V1) * (500.0L * root_te) - S) / ((r.N2 - r.N1) * root_te);
  m.FS = (S + (r.V1 - r.V2) * (500.0L * root_te)) * ((r.N1 * r.V2 - r.N2 * r.V1) * root_te) /
         ((r.N2 - r.N1) * (r.N2 - r.N1) * r.RC);
}

// The damping follows from the difference of the two balances once KE is
// replaced by its solution; with D = N1*V2 - N2*V1 the divisor is -TE*D*D,
// written as a product of D and -D so that it never cancels.
X ke_fd_divisor(const Row& r) {
  return TE * (r.N1 * r.V2 - r.N2 * r.V1) * (r.N2 * r.V1 - r.N1 * r.V2);
}

void solve_ke_fd(MotorState& m) {
  const Row r = widen(m);
  const X divisor = ke_fd_divisor(r);
  if (r.N1 * r.V2 == r.N2 * r.V1 || divisor == 0) {
    DIVIDEBYZEROERROR("Ke and Fd", "denominator");
  }
  m.KE = (r.N1 - r.N2) * (r.FS * r.RC) / (TE * (r.N1 * r.V2 - r.N2 * r.V1));
  m.FD = (1352.4L * ((r.V1 * r.V1 - r.V1 * r.V2) * r.N2 + (r.V2 * r.V2 - r.V1 * r.V2) * r.N1) +
          (r.N2 * r.N2 + r.N1 * r.N1 - 2.0L * r.N1 * r.N2) * (r.FS * r.RC)) *
         r.FS / divisor;
}

void solve_ke_rc(MotorState& m) {
  const Row r = widen(m);
  if (r.FS == 0) DIVIDEBYZEROERROR("Ke and Rc", "Fs");
  const X Q = (r.N1 * r.V2 - r.N2 * r.V1) * r.FD + (r.V2 - r.V1) * (1000.0L * r.FS);
  m.KE = Q / ((r.N2 - r.N1) * r.FS);
  m.RC = Q * (TE * (r.N2 * r.V1 - r.N1 * r.V2)) / ((r.N2 - r.N1) * (r.N2 - r.N1) * (r.FS * r.FS));
}

void solve_fs_fd(MotorState& m) {
  const Row r = widen(m);
  m.FS = (r.N1 * r.V2 - r.N2 * r.V1) * (TE * r.KE) / ((r.N1 - r.N2) * r.RC);
  m.FD = (1000.0L * (r.V2 - r.V1) + (r.N1 - r.N2) * r.KE) * (TE * r.KE) / ((r.N2 - r.N1) * r.RC);
}

void solve_fs_rc(MotorState& m) {
  const Row r = widen(m);
  const X M = 1000.0L * (r.V2 - r.V1) + (r.N1 - r.N2) * r.KE;
  if (M == 0) DIVIDEBYZEROERROR("Fs and Rc", "denominator");
  if (r.FD == 0) DIVIDEBYZEROERROR("Fs and Rc", "Fd");
  m.FS = (r.N2 * r.V1 - r.N1 * r.V2) * r.FD / M;
  m.RC = M * (TE * r.KE) / ((r.N2 - r.N1) * r.FD);
}

void solve_fd_rc(MotorState& m) {
  const Row r = widen(m);
  if (r.N1 * r.V2 == r.N2 * r.V1) DIVIDEBYZEROERROR("Fd and Rc", "denominator");
  if (r.FS == 0) DIVIDEBYZEROERROR("Fd and Rc", "Fs");
  m.FD = (1000.0L * (r.V1 - r.V2) + (r.N2 - r.N1) * r.KE) * r.FS / (r.N1 * r.V2 - r.N2 * r.V1);
  m.RC = (r.N2 * r.V1 - r.N1 * r.V2) * (TE * r.KE) / ((r.N2 - r.N1) * r.FS);
}

void solve_two_points(MotorState& m) {
  if (m.FINDKE && m.FINDFS) {
    solve_ke_fs(m);
    m.FINDKE = m.FINDFS = false;
  } else if (m.FINDKE && m.FINDFD) {
    solve_ke_fd(m);
    m.FINDKE = m.FINDFD = false;
  } else if (m.FINDKE && m.FINDRC) {
    solve_ke_rc(m);
    m.FINDKE = m.FINDRC = false;
  } else if (m.FINDFS && m.FINDFD) {
    solve_fs_fd(m);
    m.FINDFS = m.FINDFD = false;
  } else if (m.FINDFS && m.FINDRC) {
    solve_fs_rc(m);
    m.FINDFS = m.FINDRC = false;
  } else if (m.FINDFD && m.FINDRC) {
    solve_fd_rc(m);
    m.FINDFD = m.FINDRC = false;
  }
}

// NaN fails every comparison, so each test is written to hold only for a
// finite value inside the range; an overflowed solution stops here too.
void check_above_zero(const char* name, double value) {
  if (!(value > 0) || !std::isfinite(value)) PARAMETERERROR(name, value);
}

void check_not_negative(const char* name, double& value) {
  if (!(value >= 0) || !std::isfinite(value)) PARAMETERERROR(name, value);
  value = std::fabs(value);  // a solved -0 is kept as +0
}

void check_parameters(MotorState& m) {
  check_above_zero("Ke", m.KE);
  check_above_zero("Kt", m.KT);
  check_not_negative("Fs", m.FS);
  check_not_negative("Fd", m.FD);
  check_above_zero("Rc", m.RC);
}

}  // namespace

void GETMISSINGPARAMETERS(MotorState& motor) {
  switch (motor.DATAPOINTS) {
    case 0:
      break;
    case 1:
      solve_one_point(motor);
      break;
    case 2:
      solve_two_points(motor);
      break;
    default:
      fail("Too many unknowns for a unique solution.");
  }
  if (motor.FINDKT) {
    motor.KT = TE * X{motor.KE};
    motor.FINDKT = false;
  }
  check_parameters(motor);
  compute_envelope(motor);
}

void DIVIDEBYZEROERROR(std::string_view MESSAGE, std::string_view NAME) {
  std::string text = "Unable to solve for ";
  text.append(MESSAGE).append(" when ").append(NAME).append(" is zero.");
  fail(text);
}

void PARAMETERERROR(std::string_view MESSAGE, double VALUE) {
  std::string text = "Invalid solution value for ";
  text.append(MESSAGE).append(" : ");
  text.resize(std::min<std::size_t>(text.size(), 255));  // a short string, as everywhere
  fail(text + format_number_field(VALUE) + ".");
}

}  // namespace pmdc
