#include "host/files/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pmdc {
namespace {

// Which of count pages from start are present, as the kernel reports them.
std::vector<bool> present(const unsigned char* start, std::size_t page, std::size_t count) {
  std::vector<unsigned char> flags(count);
  EXPECT_EQ(::mincore(const_cast<unsigned char*>(start), page * count, flags.data()), 0);
  std::vector<bool> out;
  for (const unsigned char f : flags) out.push_back((f & 1) != 0);
  return out;
}

// Taken from the middle of one page to the middle of another: every page
// the range touches is present afterwards, no other one, and what was
// written before is still there.
TEST(MemoryPages, the_pages_of_a_range_are_taken_and_keep_what_they_hold) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t PAGES = 12;
  void* mapped =
      ::mmap(nullptr, page * PAGES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(mapped);
  std::memset(bytes + 3 * page + 5, 0xA5, 7);
  if (!take_pages_for_writing(bytes + 2 * page + 100, 5 * page)) {
    ASSERT_EQ(errno, EINVAL) << "refused for another reason than an old kernel";
    GTEST_SKIP() << "this kernel cannot populate pages (before Linux 5.14)";
  }
  const std::vector<bool> expected = {false, false, true,  true,  true,  true,
                                      true,  true,  false, false, false, false};
  EXPECT_EQ(present(bytes, page, PAGES), expected);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(bytes[3 * page + 5 + i], 0xA5);
  EXPECT_EQ(bytes[2 * page + 100], 0);
  EXPECT_EQ(::munmap(mapped, page * PAGES), 0);
  // Memory not mapped is refused.
  EXPECT_FALSE(take_pages_for_writing(bytes, page));
}

}  // namespace
}  // namespace pmdc
