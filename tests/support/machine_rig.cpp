/*
 * Brings up VGAHi graphics on the rig, registering the driver before InitGraph.
 */
#include "tests/support/machine_rig.h"

namespace pmdc::testing {

void MachineRig::open_graphics() {
  bgi.RegisterBGIdriver(EGAVGADRIVERPROC);
  std::int16_t driver = VGA, mode = VGAHi;
  bgi.InitGraph(driver, mode, "");
}

}  // namespace pmdc::testing
