// The three standard streams as the run finds and leaves them.
#pragma once

#include <string>

#include "common/result.h"

namespace pmdc {

// A standard stream that is closed at start would be taken by the next file
// the program opens (the data file would become the console): each closed
// one gets /dev/null instead.
void open_missing_standard_streams();

// Flushes standard output; the reason when what was written to it is lost.
Status finish_standard_output();

// The reason for an errno, for a message.
std::string reason_for(int error);

}  // namespace pmdc
