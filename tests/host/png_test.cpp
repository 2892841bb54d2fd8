// The screenshot as a reader sees it: decoded with libpng, its indexes and
// palette compared with what was put into the adapter.
#include "host/png/png_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/png_decode.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

using testing::decode_indexed_png;
using testing::FileSizeLimit;
using testing::IndexedPng;
using testing::TempDir;

// A byte for each plane and address that mixes both, so that every colour
// index turns up and any swap of planes, bits or rows shows.
std::uint8_t pattern(int plane, unsigned offset) {
  // The product wraps in 32 bits and each plane takes it from another shift: 5, 8, 11 or 14. The
  // cast keeps the low eight bits, so plane 3's 0x10E counts as 0x0E. At offset 0 the product is 0
  // and planes 0 and 1 give 0x00 and 0x5A.
  return static_cast<std::uint8_t>((offset * 2654435761u >> (5 + 3 * plane)) ^ (plane * 0x5A));
}

// The index of (x, y) worked out from the pattern: plane p gives bit p, the
// leftmost pixel of a byte is its most significant bit.
std::uint8_t expected_index(int x, int y) {
  // A row is 640 / 8 = 80 bytes. Pixel (10, 1) lies in byte 81, and 10 % 8 = 2 makes it bit 7 - 2
  // = 5 of that byte in every plane.
  const unsigned offset = static_cast<unsigned>(y * 80 + x / 8);
  std::uint8_t index = 0;
  for (int p = 0; p < 4; ++p) index |= ((pattern(p, offset) >> (7 - x % 8)) & 1) << p;
  return index;
}

std::uint8_t scaled(std::uint8_t v6) {
  // Adding 31, just under half of 63, rounds to the nearest level: 32 gives 8191 / 63 = 130, where
  // plain division would give 129. The ends map to 0 and 255.
  return static_cast<std::uint8_t>((v6 * 255 + 31) / 63);
}

// The adapter in 640 x 480 x 16 with the pattern in its planes, a shuffled
// attribute palette and DAC entries of odd values (rounding shows).
void prepare(vga::Adapter& adapter) {
  adapter.bios_set_mode(vga::MODE_640X480X16);
  for (int p = 0; p < 4; ++p) {
    // A 16-bit write sets the index in its low byte and the data in its high byte. Index 2 is the
    // map mask, so plane 2 gives 0x0402 and the writes that follow reach that plane alone.
    adapter.out16(vga::SEQ_INDEX, static_cast<std::uint16_t>((1 << p) << 8 | 0x02));
    for (unsigned o = 0; o < 80 * 480; ++o)
      adapter.write(static_cast<std::uint16_t>(o), pattern(p, o));
  }
  // Opens all four planes again; otherwise the mask would stay on plane 3.
  adapter.out16(vga::SEQ_INDEX, 0x0F02);
  std::uint8_t registers[17];
  // 7 and 16 have no common factor, so the 16 registers take each of 32 to 47 once, out of order:
  // index 1 gets 39 and index 3 gets 37. The seventeenth byte is the border colour.
  for (int i = 0; i < 16; ++i) registers[i] = static_cast<std::uint8_t>(32 + (i * 7) % 16);
  registers[16] = 0;
  adapter.bios_set_all_palette(registers);
  // The DAC moves on to the next entry after three data bytes, so setting the index once serves
  // all 16 entries. It starts at 32, where the registers above point.
  adapter.out8(vga::DAC_WRITE_INDEX, 32);
  for (int e = 0; e < 16; ++e) {
    // The three formulas stay within the DAC's six bits: red ends at 61, green runs from 63 down
    // to 48, and blue is reduced modulo 64.
    adapter.out8(vga::DAC_DATA, static_cast<std::uint8_t>(e * 4 + 1));
    adapter.out8(vga::DAC_DATA, static_cast<std::uint8_t>(63 - e));
    adapter.out8(vga::DAC_DATA, static_cast<std::uint8_t>((e * 13) % 64));
  }
}

TEST(ScreenshotPng, holds_the_colour_indexes_and_what_each_shows) {
  vga::Adapter adapter;
  prepare(adapter);
  TempDir dir;
  const std::string path = dir.path("shot.png");
  const mode_t old_mask = ::umask(022);
  const Status written = write_screenshot_png(adapter, path);
  ::umask(old_mask);
  ASSERT_TRUE(written.ok()) << written.error();

  const IndexedPng d = decode_indexed_png(path);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 640u);
  EXPECT_EQ(d.height, 480u);
  EXPECT_EQ(d.bit_depth, 4) << "16 colours take four bits a pixel";
  EXPECT_TRUE(d.palette_type);
  ASSERT_EQ(d.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    // The picture's palette must follow the attribute registers, not the DAC's order. Index 1
    // shows entry 39, so e = 7: red 29, green 56 and blue 27 become 117, 227 and 109.
    const int e = (i * 7) % 16;  // DAC entry 32 + e
    EXPECT_EQ(d.palette[i].red, scaled(static_cast<std::uint8_t>(e * 4 + 1))) << i;
    EXPECT_EQ(d.palette[i].green, scaled(static_cast<std::uint8_t>(63 - e))) << i;
    EXPECT_EQ(d.palette[i].blue, scaled(static_cast<std::uint8_t>((e * 13) % 64))) << i;
  }
  // Mismatches are counted, so a broken picture gives one failure instead of up to 307200.
  int wrong = 0;
  std::vector<int> seen(16, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t got = d.pixels[static_cast<std::size_t>(y) * 640 + x];
      wrong += got != expected_index(x, y);
      // The check keeps an index outside the palette from writing past the end of seen.
      if (got < 16) seen[got] = 1;
    }
  EXPECT_EQ(wrong, 0);
  // Shows that the pattern really uses all 16 indexes, without which the comparison would prove
  // less.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 16);

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "a new file gets the umask's mode, not mkstemp's";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"}) << "no temporary file left";
}

TEST(ScreenshotPng, replaces_an_existing_file_whole) {
  vga::Adapter adapter;
  prepare(adapter);
  TempDir dir;
  const std::string path = dir.path("shot.png");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("an older, much shorter file", f);
    std::fclose(f);
    ::chmod(path.c_str(), 0640);
  }
  ASSERT_TRUE(write_screenshot_png(adapter, path).ok());
  const IndexedPng d = decode_indexed_png(path);
  ASSERT_TRUE(d.ok);
  // One pixel is enough to tell the new picture from the old text: 1234 is x = 594 in row 1.
  EXPECT_EQ(d.pixels[1234], expected_index(1234 % 640, 1234 / 640));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
}

TEST(ScreenshotPng, a_link_is_followed_as_by_the_save) {
  vga::Adapter adapter;
  prepare(adapter);
  TempDir dir;
  const std::string target = dir.path("shot.png");
  const std::string link = dir.path("link.png");
  // The link is relative and its target does not exist yet. The picture must appear beside the
  // link, not in the working directory.
  ASSERT_EQ(::symlink("shot.png", link.c_str()), 0);
  ASSERT_TRUE(write_screenshot_png(adapter, link).ok());
  struct stat st {};
  // lstat describes the link itself; stat would follow it and report the picture.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  const IndexedPng d = decode_indexed_png(target);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels[4321], expected_index(4321 % 640, 4321 / 640));
}

TEST(ScreenshotPng, failures_give_a_one_line_reason_and_leave_nothing_behind) {
  vga::Adapter adapter;
  prepare(adapter);
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    const char* why;
  };
  std::vector<Case> cases = {
      {"missing directory", dir.path("no/such/dir/shot.png"), std::strerror(ENOENT)},
      {"target is a directory", dir.path(), std::strerror(EISDIR)},
  };
  // /dev/full refuses every write with ENOSPC. The case is added only where the device exists and
  // can be written.
  if (::access("/dev/full", W_OK) == 0)
    cases.push_back({"device that is full", "/dev/full", std::strerror(ENOSPC)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status written = write_screenshot_png(adapter, c.path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Unable to write screenshot " + c.path + ": " + c.why);
    EXPECT_EQ(written.error().find('\n'), std::string::npos);
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(ScreenshotPng, a_write_that_fails_midway_removes_the_temporary_file) {
  vga::Adapter adapter;
  prepare(adapter);
  TempDir dir;
  const std::string path = dir.path("shot.png");
  // A file size limit far below the picture's size makes the disk "full".
  Status written;
  {
    // Unpacked, the picture takes 640 * 480 / 2 = 153600 bytes. The test relies on it still
    // exceeding 2048 once compressed, so that the limit is met during the write.
    const FileSizeLimit limit(2048);
    ASSERT_TRUE(limit.active());
    written = write_screenshot_png(adapter, path);
  }
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Unable to write screenshot " + path + ": " + std::strerror(EFBIG));
  EXPECT_TRUE(dir.entries().empty());
}

// Any palette image: the depth follows the palette, odd widths end their
// rows in a partial byte, and the physical size is kept when asked for.
TEST(EncodePng, every_depth_decodes_to_the_same_indexes) {
  struct Case {
    const char* name;
    int width, height, colours, dpi, depth;
  };
  // Three widths leave a row's last byte partly filled: 13 pixels of one bit use 13 of 16 bits, 7
  // of two bits use 14 of 16, and 641 of four bits end in half a byte. At eight bits each pixel
  // has its own byte.
  const Case cases[] = {
      {"two colours, one bit", 13, 5, 2, 300, 1},
      {"four colours, two bits", 7, 3, 4, 0, 2},
      {"sixteen colours, four bits", 641, 2, 16, 0, 4},
      {"many colours, eight bits", 31, 9, 200, 72, 8},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexedImage image;
    image.width = c.width;
    image.height = c.height;
    image.dots_per_inch = c.dpi;
    for (int i = 0; i < c.colours; ++i)
      image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 3)});
    // Adding the row number shifts the sequence from row to row, so misplaced rows show. The
    // remainder keeps each index inside the palette.
    for (int i = 0; i < c.width * c.height; ++i)
      image.index.push_back(static_cast<std::uint8_t>((i * 7 + i / c.width) % c.colours));
    const std::vector<std::uint8_t> bytes = encode_png(image);
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.path("image.png");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const IndexedPng d = decode_indexed_png(path);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bit_depth, c.depth);
    EXPECT_EQ(d.width, static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(d.palette.size(), static_cast<std::size_t>(c.colours));
    EXPECT_EQ(d.pixels, image.index);
    // PNG stores pixels per metre as a whole number: 300 dpi gives 11811 and 72 gives 2835. With 0
    // dpi the decoder must report 0.
    EXPECT_EQ(d.x_per_metre,
              c.dpi == 0 ? 0u : static_cast<std::uint32_t>(std::lround(c.dpi / 0.0254)));
  }
}

TEST(EncodePng, malformed_images_give_no_bytes) {
  IndexedImage good;
  good.width = 2;
  good.height = 1;
  good.index = {0, 1};
  good.palette = {{0, 0, 0}, {255, 255, 255}};
  // Proves the base image valid first, so each copy below can be refused only for the one thing
  // changed in it.
  ASSERT_FALSE(encode_png(good).empty());
  IndexedImage index_beyond_palette = good;
  // Two palette entries allow the indexes 0 and 1, so 2 is the first one out of range.
  index_beyond_palette.index[1] = 2;
  IndexedImage wrong_size = good;
  wrong_size.index.push_back(0);
  IndexedImage no_palette = good;
  no_palette.palette.clear();
  IndexedImage no_width = good;
  no_width.width = 0;
  for (const IndexedImage* bad : {&index_beyond_palette, &wrong_size, &no_palette, &no_width})
    EXPECT_TRUE(encode_png(*bad).empty());
}

}  // namespace
}  // namespace pmdc
