// The kitty and iTerm2 pictures read back as a terminal would: the escape
// sequences taken apart, the base64 decoded, the PNG inside decoded by
// libpng, and every pixel compared with the chart's screenshot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/screen/frame.h"
#include "host/screen/graphics_protocols.h"
#include "tests/support/paths.h"
#include "tests/support/png_decode.h"

namespace {

using pmdc::screen::Frame;

using pmdc::testing::decode_rgb_png;
using pmdc::testing::decode_rgb_png_bytes;
using pmdc::testing::RgbPng;

// The screenshot of the worked motor's chart, as a frame of indexes.
Frame screenshot() {
  const RgbPng golden =
      decode_rgb_png(pmdc::testing::source_path("tests/chart/golden/worked_chart.png"));
  const std::vector<std::uint8_t>& rgb = golden.rgb;
  // An unreadable picture gives an empty frame, and the callers' check for a width of 640 then
  // stops them before they encode it.
  if (rgb.empty()) return {};
  Frame f(static_cast<int>(golden.width), static_cast<int>(golden.height));
  // Colours get their index in order of first appearance, looked up by a packed key: 255, 128, 0
  // becomes 0xFF8000.
  std::map<std::uint32_t, std::uint8_t> index_of;
  for (std::size_t i = 0; i < f.index.size(); ++i) {
    const pmdc::vga::Rgb8 c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const std::uint32_t key = c.r << 16 | c.g << 8 | c.b;
    auto found = index_of.find(key);
    if (found == index_of.end()) {
      // The mask keeps the slot within 0 to 15. A 17th colour would reuse slot 0, and the count
      // checked after the loop reports that.
      const auto next = static_cast<std::uint8_t>(index_of.size() & 15);
      found = index_of.emplace(key, next).first;
      f.palette[next] = c;
    }
    f.index[i] = found->second;
  }
  EXPECT_LE(index_of.size(), 16u);
  return f;
}

// Each character adds 6 bits, and a byte is taken off the top as soon as 8 are there. For "TW", 19
// and 22 make 12 bits: the upper 8 give 0x4D, "M", and 4 remain for the next character. Bits
// already used are never cleared; they shift out of the unsigned word, and the 0xFF mask hides
// them meanwhile.
std::string unbase64(const std::string& text) {
  std::string out;
  std::uint32_t bits = 0;
  int have = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    // Padding ends the text; fewer than 8 leftover bits carry no byte and are dropped.
    if (c == '=') break;
    EXPECT_GE(v, 0) << "not base64: " << static_cast<int>(c);
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    have += 6;
    if (have >= 8) {
      have -= 8;
      out += static_cast<char>((bits >> have) & 0xFF);
    }
  }
  return out;
}

void expect_same_pixels(const RgbPng& shown, const Frame& want) {
  // The sizes must match before the loop, which indexes the decoded picture with the wanted
  // frame's coordinates.
  ASSERT_EQ(static_cast<int>(shown.width), want.width);
  ASSERT_EQ(static_cast<int>(shown.height), want.height);
  // Mismatches are counted and reported once, as a wrong palette could otherwise print a failure
  // for each pixel.
  int wrong = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      const auto c = want.color_at(x, y);
      // Rows follow each other with three bytes a pixel: in a frame 640 wide, x = 2, y = 1 starts
      // at 3 * 642 = 1926.
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * want.width + x);
      if (shown.rgb[at] != c.r || shown.rgb[at + 1] != c.g || shown.rgb[at + 2] != c.b) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// Splits "a=T,q=2" into a -> T and q -> 2. An item without "=" becomes a key with an empty value,
// and a repeated key keeps its last value.
std::map<std::string, std::string> keys_of(const std::string& list, char separator) {
  std::map<std::string, std::string> keys;
  std::size_t at = 0;
  while (at < list.size()) {
    // The last item has no separator after it, so the failed search is cut back to the end of the
    // list.
    const std::size_t end = std::min(list.find(separator, at), list.size());
    const std::string item = list.substr(at, end - at);
    const std::size_t eq = item.find('=');
    keys[item.substr(0, eq)] = eq == std::string::npos ? "" : item.substr(eq + 1);
    at = end + 1;
  }
  return keys;
}

TEST(KittyGraphics, the_chunks_carry_the_screenshot_pixel_for_pixel) {
  const Frame chart = screenshot();
  ASSERT_EQ(chart.width, 640);
  const std::string out = pmdc::screen::encode_kitty(chart, 70, 26);
  std::string payload;
  std::map<std::string, std::string> first;
  std::size_t at = 0;
  int chunks = 0;
  // Holds the previous chunk's "m" value; starting at "1" lets the first chunk through, and any
  // chunk after an "m=0" fails.
  std::string more = "1";
  while (at < out.size()) {
    // A sequence must start exactly where the last one ended, so stray bytes between chunks are
    // caught.
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "chunk " << chunks;
    const std::size_t semi = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const auto keys = keys_of(out.substr(at + 3, semi - at - 3), ',');
    if (chunks == 0) first = keys;
    EXPECT_EQ(more, "1") << "no chunk after the last";
    more = keys.at("m");
    const std::string data = out.substr(semi + 1, end - semi - 1);
    EXPECT_LE(data.size(), 4096u);
    payload += data;
    at = end + 2;
    ++chunks;
  }
  EXPECT_EQ(more, "0") << "the last chunk says so";
  EXPECT_GT(chunks, 1);
  EXPECT_EQ(first["a"], "T");    // transmit and show
  EXPECT_EQ(first["f"], "100");  // PNG
  EXPECT_EQ(first["q"], "2");    // no answers, which would read as keys
  EXPECT_EQ(first["c"], "70");
  EXPECT_EQ(first["r"], "26");
  // The pieces are joined before decoding, so padding may only stand at the very end of the whole
  // payload.
  expect_same_pixels(decode_rgb_png_bytes(unbase64(payload)), chart);
}

TEST(Iterm2Images, the_file_carries_the_screenshot_pixel_for_pixel) {
  const Frame chart = screenshot();
  ASSERT_EQ(chart.width, 640);
  const std::string out = pmdc::screen::encode_iterm2(chart, 70, 26);
  const std::string start = "\x1b]1337;File=";
  ASSERT_EQ(out.compare(0, start.size(), start), 0);
  ASSERT_EQ(out.back(), '\a');
  const std::size_t colon = out.find(':');
  const auto keys = keys_of(out.substr(start.size(), colon - start.size()), ';');
  // The length leaves out the colon and the closing BEL: with 10 characters and the colon at 5, it
  // takes the 3 at positions 6 to 8.
  const std::string png = unbase64(out.substr(colon + 1, out.size() - colon - 2));
  EXPECT_EQ(keys.at("inline"), "1");
  // The announced size counts the decoded PNG bytes, not the longer base64 text.
  EXPECT_EQ(keys.at("size"), std::to_string(png.size()));
  EXPECT_EQ(keys.at("width"), "70");
  EXPECT_EQ(keys.at("height"), "26");
  expect_same_pixels(decode_rgb_png_bytes(png), chart);
}

}  // namespace
