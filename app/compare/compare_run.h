// pmdc --compare: every motor acquired in turn, then the side-by-side
// report, the catalogue table and the comparison chart as the options ask.
#pragma once

#include "app/machine.h"
#include "app/main_sequence.h"
#include "app/options.h"
#include "app/results.h"

namespace pmdc {

// The exit code: 0 when every motor was computed and every result written;
// 1 when a motor failed (its row or column says why) or a result could not
// be written.
int run_comparison(Machine& machine, const Options& options, ResultOutputs& outputs,
                   const Settings& settings);

}  // namespace pmdc
