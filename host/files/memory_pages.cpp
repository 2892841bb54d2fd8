/*
 * Prefaults a byte range for writing with one madvise call, if the system headers define that
 * request.
 */
#include "host/files/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace pmdc {

bool take_pages_for_writing(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // madvise refuses an unaligned start: with 4096-byte pages, 0x1234 becomes 0x1000 and the length
  // grows by 0x234.
  const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(start) + bytes;
  return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)start;
  (void)bytes;
  return false;
#endif
}

}  // namespace pmdc
