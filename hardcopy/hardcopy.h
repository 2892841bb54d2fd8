// The P key: the screen to the printer as an ESC/P bit image.
#pragma once

#include "platform/bgi/bgi.h"
#include "platform/printer/printer.h"

namespace pmdc {

void PRINTHARDCOPY(Bgi& bgi, Printer& LST);

}  // namespace pmdc
