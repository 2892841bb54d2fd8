// Memory the program is about to write all over, taken from the kernel in
// one request instead of a page fault for each page.
#pragma once

#include <cstddef>

namespace pmdc {

// Makes the pages holding [start, start + bytes) present and writable
// without changing what they hold; false where the kernel cannot (before
// Linux 5.14, or memory not mapped), which leaves them as they were.
bool take_pages_for_writing(void* start, std::size_t bytes);

}  // namespace pmdc
