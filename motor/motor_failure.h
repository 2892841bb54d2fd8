// Why the model cannot go on with a motor: the solver and the envelope throw
// this with the one line the user is shown, and the dialogue writes it.
#pragma once

#include <stdexcept>

namespace pmdc {

class MotorFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pmdc
