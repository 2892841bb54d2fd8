// A statically linked pmdc starts in less time than one the loader has to
// link, but cannot load a shared library: the window's (SDL2) or the PDF and
// PNG printouts' (cairo). A run that may need one is handed, before it has
// read or written anything, to the dynamically linked build beside it.
#pragma once

#include "app/settings.h"

namespace pmdc {

// The companion's file name, beside the program in a build tree.
inline constexpr const char* DYNAMIC_COMPANION = "pmdc-dynamic";

// Whether a run with these settings may load a shared library: a window is
// tried where a display server is named, unless the display setting rules
// it out, and a page printout draws with cairo.
bool may_load_libraries(const Settings& settings);

// In a statically linked process whose run may load a library, replaces
// the process by the companion with the same arguments and environment.
// Returns where there is nothing to hand over or no companion to run: the
// run goes on here, and says why where a library cannot be loaded.
void hand_over_where_libraries_load(char** argv);

}  // namespace pmdc
