// The adapter model driven through its ports and window, checked against
// plane bytes, latches and registers worked out by hand or by a bit-by-bit
// reading of the controller's rules.
#include "pc/vga/adapter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using pmdc::vga::Adapter;

// googletest builds a new fixture for each TEST_F, so registers, latches and planes do not carry
// over from one test to the next. The tests that need two adapters, or one with its own tick
// source, use plain TEST instead.
class AdapterTest : public ::testing::Test {
 protected:
  // Starts in the planar mode; tests of banks and extended registers switch to the 256-colour mode
  // themselves.
  void SetUp() override { vga.bios_set_mode(pmdc::vga::MODE_640X480X16); }
  // The index goes in the low byte and the value in the high byte, so gc(0x08, 0x5A) sends 0x5A08.
  // The shift binds tighter than the bitwise or, so no inner parentheses are needed.
  void gc(std::uint8_t index, std::uint8_t value) {
    vga.out16(pmdc::vga::GC_INDEX, static_cast<std::uint16_t>(index | value << 8));
  }
  // As gc() does, but for the sequencer. The index stays selected afterwards, so a later access to
  // the data port reaches the same register.
  void seq(std::uint8_t index, std::uint8_t value) {
    vga.out16(pmdc::vga::SEQ_INDEX, static_cast<std::uint16_t>(index | value << 8));
  }
  // Puts bytes straight into the four planes. The tests count on this ignoring the map mask and
  // write mode left by an earlier case, and on it leaving the latches alone, so memory can be
  // prepared after the latches are loaded.
  void planes(std::uint16_t offset, std::array<std::uint8_t, 4> bytes) {
    for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, offset, bytes[p]);
  }
  std::array<std::uint8_t, 4> planes_at(std::uint16_t offset) const {
    return {vga.plane_byte(0, offset), vga.plane_byte(1, offset), vga.plane_byte(2, offset),
            vga.plane_byte(3, offset)};
  }
  std::array<std::uint8_t, 4> latches() const {
    return {vga.latch(0), vga.latch(1), vga.latch(2), vga.latch(3)};
  }
  Adapter vga;
};

TEST_F(AdapterTest, sixteen_bit_out_is_index_byte_then_data_byte) {
  // A second adapter takes the byte-by-byte route, so the two routes cannot hide each other's
  // effect.
  Adapter bytewise;
  bytewise.bios_set_mode(pmdc::vga::MODE_640X480X16);
  vga.out16(pmdc::vga::GC_INDEX, 0x5A08);
  bytewise.out8(pmdc::vga::GC_INDEX, 0x08);
  bytewise.out8(pmdc::vga::GC_DATA, 0x5A);
  EXPECT_EQ(vga.gc_register(0x08), 0x5A);
  EXPECT_EQ(bytewise.gc_register(0x08), 0x5A);
  EXPECT_EQ(vga.gc_index(), 0x08);
  EXPECT_EQ(bytewise.gc_index(), 0x08);
  // The helper the drivers use builds the same word.
  EXPECT_EQ(pmdc::vga::index_value(pmdc::vga::GC_BIT_MASK, 0x5A), 0x5A08);

  // The sequencer splits the word in the same way: index 02h, value 05h.
  vga.out16(pmdc::vga::SEQ_INDEX, 0x0502);
  EXPECT_EQ(vga.seq_register(0x02), 0x05);
  EXPECT_EQ(vga.seq_index(), 0x02);
  // Byte writes to the data port keep changing the selected register.
  vga.out8(pmdc::vga::GC_DATA, 0x81);
  EXPECT_EQ(vga.gc_register(0x08), 0x81);
  EXPECT_EQ(vga.in8(pmdc::vga::GC_DATA), 0x81);
}

TEST_F(AdapterTest, planar_mode_set_leaves_the_documented_state) {
  // Moves registers 0 to 3 and the bit mask away from their defaults first. Without this the
  // expectations below could pass on values left by SetUp.
  for (std::uint8_t i = 0; i < 4; ++i) gc(i, 0x0F);
  gc(0x08, 0x00);
  vga.write(100, 0xFF);
  vga.bios_set_mode(pmdc::vga::MODE_640X480X16);

  // In index order from 0 to 8. The last entry matters to any drawing that follows: with the bit
  // mask at FFh every bit of a write comes from the data rather than from the latches.
  const std::array<std::uint8_t, 9> gc_expected = {0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF};
  for (std::uint8_t i = 0; i < 9; ++i) EXPECT_EQ(vga.gc_register(i), gc_expected[i]) << int(i);
  EXPECT_EQ(vga.seq_register(0x02), 0x0F);
  // The palette is not the identity: colour 6 goes to DAC entry 14h, and colours 8 to 15 go to 38h
  // to 3Fh.
  const std::array<std::uint8_t, 16> palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.attribute_palette(i), palette[i]) << i;
  EXPECT_EQ(vga.overscan(), 0);
  EXPECT_EQ(vga.mode(), pmdc::vga::MODE_640X480X16);
  // A coarse sample of sixteen offsets from 0 to 61485; the full sweep is in the next test.
  for (std::uint32_t off = 0; off < 65536; off += 4099) EXPECT_EQ(vga.plane_word(off), 0u);

  // Colour 6 shows brown and 8 dark grey through the default palette and DAC.
  EXPECT_EQ(vga.shown_color(6).r, 170);
  // DAC levels have six bits and are shown scaled by 255 / 63, so level 42 shows as 170 and level
  // 21 as 85.
  EXPECT_EQ(vga.shown_color(6).g, 85);
  EXPECT_EQ(vga.shown_color(6).b, 0);
  EXPECT_EQ(vga.shown_color(8).r, 85);
  EXPECT_EQ(vga.shown_color(15).g, 255);
  EXPECT_EQ(vga.shown_color(1).b, 170);
  EXPECT_EQ(vga.shown_color(1).r, 0);

  vga.bios_set_mode(pmdc::vga::MODE_TEXT_80X25);
  EXPECT_EQ(vga.mode(), pmdc::vga::MODE_TEXT_80X25);
}

// Whatever way the planes were written, the next mode set leaves them all
// zero; a mode set with nothing written in between as well.
TEST(AdapterModeSet, clears_the_planes_after_every_kind_of_write) {
  // Captured by reference in the string case below, so it has to outlive the loop over the cases.
  const std::uint8_t bytes[] = {0xFF, 0x81, 0x7E};
  struct Case {
    const char* name;
    std::function<void(Adapter&)> write;
  };
  // One case for each way into the planes. They touch different places, such as the end of memory
  // at 65530 and 65535 and a run of 60000 bytes from 0, so a clear that covers just part of what
  // was written leaves something behind.
  const Case cases[] = {
      {"a byte", [](Adapter& a) { a.write(100, 0xA5); }},
      {"a string", [&bytes](Adapter& a) { a.write_string(65530, bytes, 3); }},
      {"a stored word", [](Adapter& a) { a.store_string16(0, 0xFFFF, 30000); }},
      {"a string in place",
       [](Adapter& a) {
         a.out16(pmdc::vga::GC_INDEX, 0x0F00);  // set/reset 0Fh
         a.out16(pmdc::vga::GC_INDEX, 0x0F01);  // enabled for every plane
         // Source and destination are the same offsets. With Set/Reset supplying all four planes
         // the bytes read do not matter, and the 5000 offsets turn to colour 15.
         a.move_string(200, 200, 5000);
       }},
      {"a plane byte", [](Adapter& a) { a.set_plane_byte(3, 65535, 0x01); }},
  };
  for (const Case& c : cases) {
    Adapter a;
    a.bios_set_mode(pmdc::vga::MODE_640X480X16);
    c.write(a);
    std::uint32_t written = 0;
    // Counts the offsets where any plane is nonzero. The check on this count keeps a case that
    // wrote nothing from passing. The counter has 32 bits because a 16-bit one would wrap before
    // reaching 65536 and loop forever.
    for (std::uint32_t off = 0; off < 65536; ++off) written += a.plane_word(off) != 0;
    EXPECT_GT(written, 0u) << c.name << ": nothing was written";
    // Twice in a row: the second call finds nothing written since the first and must still leave
    // zeros.
    a.bios_set_mode(pmdc::vga::MODE_640X480X16);
    a.bios_set_mode(pmdc::vga::MODE_640X480X16);
    std::uint32_t left = 0;
    for (std::uint32_t off = 0; off < 65536; ++off) left += a.plane_word(off) != 0;
    EXPECT_EQ(left, 0u) << c.name;
  }
}

// The host may take the screen's fresh pages in one request: it is asked
// for exactly the screen's plane words at a graphics mode set and never at
// the text mode's; whether it takes them or refuses, the planes read zero.
const void* asked_start = nullptr;
// The taker is passed as a bare function with no state of its own, so what it was asked for is
// kept in globals.
std::size_t asked_bytes = 0;
int asked = 0;

// The answer is a template parameter, which gives two separate functions of the same type: one
// that takes the pages and one that refuses.
template <bool TAKES>
bool note_asked(void* start, std::size_t bytes) {
  asked_start = start;
  asked_bytes = bytes;
  ++asked;
  return TAKES;
}

TEST(AdapterModeSet, the_hosts_page_taker_gets_the_screens_plane_words) {
  for (const Adapter::PageTaker taker : {&note_asked<true>, &note_asked<false>}) {
    Adapter a;
    a.take_pages_with(taker);
    // The count is global, so it is reset for the second taker's round.
    asked = 0;
    a.bios_set_mode(pmdc::vga::MODE_TEXT_80X25);
    EXPECT_EQ(asked, 0);
    a.bios_set_mode(pmdc::vga::MODE_640X480X16);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(asked_start, a.plane_row(0));
    // 480 rows of 80 bytes with four planes make 153600 bytes. That is the screen alone, not the
    // full 65536 offsets of plane memory.
    EXPECT_EQ(asked_bytes, 480u * 80u * 4u);
    // Dirties the planes so that the next mode set has something to clear, which brings a second
    // request.
    a.write(1000, 0xFF);
    a.bios_set_mode(pmdc::vga::MODE_640X480X16);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(asked_start, a.plane_row(0));  // the fresh planes of the clear
    // Sweeps all 65536 offsets, past the 38400 on screen, since the memory outside the request
    // must read zero too.
    std::uint32_t lit = 0;
    for (std::uint32_t off = 0; off < 65536; ++off) lit += a.plane_word(off) != 0;
    EXPECT_EQ(lit, 0u);
  }
}

// The write rule read bit by bit, independently of the packed model.
std::array<std::uint8_t, 4> reference_write(std::array<std::uint8_t, 4> memory,
                                            std::array<std::uint8_t, 4> latch, std::uint8_t cpu,
                                            std::uint8_t sr, std::uint8_t esr, std::uint8_t drfs,
                                            std::uint8_t bit_mask, std::uint8_t map_mask,
                                            int write_mode = 0) {
  // The low three bits are the rotate count and the next two the function: 0 replaces, 1 is AND, 2
  // is OR and 3 is XOR. 18h therefore means XOR without rotation.
  const int rot = drfs & 7, fn = (drfs >> 3) & 3;
  std::array<std::uint8_t, 4> out = memory;
  for (int p = 0; p < 4; ++p) {
    // A plane outside the map mask keeps its memory byte, whatever the latches hold.
    if (!(map_mask >> p & 1)) continue;
    std::uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int l = latch[p] >> bit & 1;
      // With cpu 81h and a count of 3, bit 4 comes from bit 7 and bit 5 from bit (5 + 3) % 8 = 0,
      // which gives 30h.
      const int rotated = cpu >> ((bit + rot) % 8) & 1;  // rotate right: bit b comes from b + rot
      int d = rotated, masked_in = bit_mask >> bit & 1;
      // In write mode 0 Set/Reset replaces the rotated CPU bit just on the planes enabled for it;
      // the other planes keep CPU data.
      if (write_mode == 0 && (esr >> p & 1)) d = sr >> p & 1;
      if (write_mode == 2) d = cpu >> p & 1;  // the CPU byte is a colour
      // The comma makes both assignments part of the if. In mode 3 the colour comes from Set/Reset
      // without asking the enable register, and the rotated CPU byte narrows the bit mask.
      if (write_mode == 3) d = sr >> p & 1, masked_in &= rotated;
      int f = fn == 0 ? d : fn == 1 ? (d & l) : fn == 2 ? (d | l) : (d ^ l);
      // This comes last because it overrides the function. Bits outside the mask take the latch
      // and not the memory byte, so a caller who wants to keep the old pixels has to read the
      // address first.
      if (write_mode == 1 || !masked_in) f = l;
      byte = static_cast<std::uint8_t>(byte | f << bit);
    }
    out[p] = byte;
  }
  return out;
}

// The six register bytes follow the order of the declaration, and the table below fills them by
// position.
struct WriteCase {
  std::string name;
  std::array<std::uint8_t, 4> memory, latch;
  std::uint8_t cpu, sr, esr, drfs, bit_mask, map_mask;
  // Worked by hand, not by reference_write, so that the two can check each other.
  std::array<std::uint8_t, 4> expected;
};

TEST_F(AdapterTest, write_mode_0_combines_latches_set_reset_function_and_masks) {
  // The XOR case traced for plane 0: Set/Reset 3 gives FFh, and FFh ^ F0h is 0Fh. The mask 3Ch
  // keeps 0Ch of that, and outside the mask the latch gives C0h, together CCh. Plane 1 gives 30h
  // and 03h, so 33h. Planes 2 and 3 have Set/Reset 0, and XOR with 0 returns the latch.
  const std::vector<WriteCase> cases = {
      {"cpu data replaces all planes",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0xA5,
       0,
       0,
       0x00,
       0xFF,
       0x0F,
       {0xA5, 0xA5, 0xA5, 0xA5}},
      {"set/reset colour 5 on enabled planes",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0x00,
       0x05,
       0x0F,
       0x00,
       0xFF,
       0x0F,
       {0xFF, 0x00, 0xFF, 0x00}},
      {"enable set/reset only plane 1",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0x3C,
       0x0F,
       0x02,
       0x00,
       0xFF,
       0x0F,
       {0x3C, 0xFF, 0x3C, 0x3C}},
      {"bit mask keeps latch outside",
       {0, 0, 0, 0},
       {0x11, 0x22, 0x33, 0x44},
       0x00,
       0x0F,
       0x0F,
       0x00,
       0xF0,
       0x0F,
       {0xF1, 0xF2, 0xF3, 0xF4}},
      {"AND with latches",
       {0, 0, 0, 0},
       {0xF0, 0x0F, 0xAA, 0xFF},
       0x00,
       0x0D,
       0x0F,
       0x08,
       0xFF,
       0x0F,
       {0xF0, 0x00, 0xAA, 0xFF}},
      {"OR with latches",
       {0, 0, 0, 0},
       {0xF0, 0x0F, 0xAA, 0x00},
       0x00,
       0x01,
       0x0F,
       0x10,
       0xFF,
       0x0F,
       {0xFF, 0x0F, 0xAA, 0x00}},
      {"XOR with latches under mask",
       {0, 0, 0, 0},
       {0xF0, 0x0F, 0xAA, 0x00},
       0x00,
       0x03,
       0x0F,
       0x18,
       0x3C,
       0x0F,
       {0xCC, 0x33, 0xAA, 0x00}},
      {"rotate count 3 before the function",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0x81,
       0,
       0,
       0x03,
       0xFF,
       0x0F,
       {0x30, 0x30, 0x30, 0x30}},
      {"map mask protects memory not latches",
       {0x11, 0x22, 0x33, 0x44},
       {0, 0, 0, 0},
       0xFF,
       0,
       0,
       0x00,
       0xFF,
       0x05,
       {0xFF, 0x22, 0xFF, 0x44}},
      {"masked bits of a disabled plane stay memory",
       {0x12, 0x34, 0x56, 0x78},
       {0xAA, 0xAA, 0xAA, 0xAA},
       0x00,
       0x0F,
       0x0F,
       0x00,
       0x0F,
       0x08,
       {0x12, 0x34, 0x56, 0xAF}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The latches can be loaded just by a read, so their bytes are placed at offset 7 and read
    // from there. The target memory at 9 is filled afterwards, which lets latch and memory differ
    // as they would not after reading the target itself.
    planes(7, c.latch);
    vga.read(7);
    planes(9, c.memory);
    gc(0x00, c.sr);
    gc(0x01, c.esr);
    gc(0x03, c.drfs);
    gc(0x08, c.bit_mask);
    seq(0x02, c.map_mask);
    vga.write(9, c.cpu);
    EXPECT_EQ(planes_at(9), c.expected);
    // Checks the reference on cases with known answers, which is what makes it fit to judge the
    // random registers in the next test.
    EXPECT_EQ(planes_at(9), reference_write(c.memory, c.latch, c.cpu, c.sr, c.esr, c.drfs,
                                            c.bit_mask, c.map_mask));
  }
}

TEST_F(AdapterTest, all_write_modes_match_the_bitwise_rule_over_random_registers) {
  // A fixed seed, so a failing case number names the same registers on the next run.
  std::mt19937 rng(12345);
  auto byte = [&rng] { return static_cast<std::uint8_t>(rng()); };
  for (int i = 0; i < 3000; ++i) {
    const std::array<std::uint8_t, 4> latch = {byte(), byte(), byte(), byte()};
    const std::array<std::uint8_t, 4> memory = {byte(), byte(), byte(), byte()};
    const std::uint8_t cpu = byte(), sr = byte(), esr = byte(), drfs = byte(), bm = byte(),
                       mm = byte();
    // Each write mode gets 750 of the 3000 cases.
    const int mode = i % 4;
    gc(0x05, static_cast<std::uint8_t>(mode));
    planes(1000, latch);
    vga.read(1000);
    planes(2000, memory);
    // Whole random bytes go to the registers, including bits above the fields that reference_write
    // looks at, so the adapter has to ignore those bits as well.
    gc(0x00, sr);
    gc(0x01, esr);
    gc(0x03, drfs);
    gc(0x08, bm);
    seq(0x02, mm);
    vga.write(2000, cpu);
    ASSERT_EQ(planes_at(2000), reference_write(memory, latch, cpu, sr, esr, drfs, bm, mm, mode))
        << "case " << i << " write mode " << mode;
    // A write uses the latches but must not change them.
    ASSERT_EQ(latches(), latch);
  }
}

// The string forms must be exactly the loop of single accesses, fast paths
// included: same planes, same latches.
TEST(AdapterStrings, string_moves_and_stores_equal_their_single_accesses) {
  // Two adapters get the same memory, registers and latches; then one runs a string operation and
  // the other a loop of single accesses.
  std::mt19937 rng(99);
  auto byte = [&rng] { return static_cast<std::uint8_t>(rng()); };
  auto strings = std::make_unique<Adapter>(), singles = std::make_unique<Adapter>();
  for (int round = 0; round < 60; ++round) {
    strings->bios_set_mode(pmdc::vga::MODE_640X480X16);
    singles->bios_set_mode(pmdc::vga::MODE_640X480X16);
    for (int k = 0; k < 3000; ++k) {
      // Even k fills offsets 0 to 4095. Odd k starts at 63000 and wraps through the cast to 0 to
      // 1559, so there is data on both sides of the end of memory.
      const auto off = static_cast<std::uint16_t>(rng() % 4096 + 63000 * (k & 1));
      for (int p = 0; p < 4; ++p) {
        const std::uint8_t v = byte();
        strings->set_plane_byte(p, off, v);
        singles->set_plane_byte(p, off, v);
      }
    }
    // Half the rounds take the in-place fast path (write mode 0, all planes from Set/Reset).
    const bool fast = round % 2 == 0;
    // A solid round is also a fast one, since a multiple of 4 is even. It narrows the fast path to
    // a plain fill.
    const bool solid = round % 4 == 0;  // replace under a full bit mask: a plain fill
    const std::uint8_t regs[][2] = {
        {0x00, byte()},
        {0x01, fast ? std::uint8_t{0x0F} : byte()},
        {0x03, solid ? std::uint8_t{0x00} : byte()},
        {0x05, fast ? std::uint8_t{0x00} : static_cast<std::uint8_t>(byte() & 3)},
        {0x04, static_cast<std::uint8_t>(byte() & 3)},
        {0x08, solid ? std::uint8_t{0xFF} : byte()}};
    // Two rounds in three write every plane; the others take a random mask, so the string forms
    // are also tried with planes protected.
    const std::uint8_t map_mask = round % 3 ? 0x0F : byte() & 0x0F;
    for (Adapter* a : {strings.get(), singles.get()}) {
      for (const auto& r : regs)
        a->out16(pmdc::vga::GC_INDEX, static_cast<std::uint16_t>(r[0] | r[1] << 8));
      a->out16(pmdc::vga::SEQ_INDEX, static_cast<std::uint16_t>(0x02 | map_mask << 8));
      // Gives both adapters the same latches before the operation, which a store without reads
      // would otherwise combine with whatever was left.
      a->read(static_cast<std::uint16_t>(round * 7));
    }
    // Every fourth round starts six bytes before the end of memory, so an upward run longer than
    // that wraps to offset 0.
    const auto start = static_cast<std::uint16_t>(round % 4 == 1 ? 65530 : rng() % 65536);
    const std::uint32_t count = rng() % 300 + 1;
    const bool down = round % 5 == 3;
    SCOPED_TRACE(testing::Message()
                 << "round " << round << " start " << start << " count " << count);
    if (round % 3 == 2) {
      const auto value = static_cast<std::uint16_t>(rng());
      strings->store_string16(start, value, count);
      // The count is in words, so the offset moves by two for each one, and the cast wraps it at
      // 64K.
      for (std::uint32_t i = 0; i < count; ++i)
        singles->write16(static_cast<std::uint16_t>(start + 2 * i), value);
    } else {
      // Source and destination are equal in these rounds, so the matching loop reads each offset
      // and writes it back before going on.
      strings->move_string(start, start, count, down);
      for (std::uint32_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint16_t>(down ? start - i : start + i);
        singles->write(at, singles->read(at));
      }
    }
    for (std::uint32_t off = 0; off < 65536; ++off)
      ASSERT_EQ(strings->plane_word(static_cast<std::uint16_t>(off)),
                singles->plane_word(static_cast<std::uint16_t>(off)))
          << off;
    // In a move each read reloads the latches, so they must end up holding the last offset read,
    // even where a fast path skipped the reads.
    for (int p = 0; p < 4; ++p) ASSERT_EQ(strings->latch(p), singles->latch(p));
  }
}

TEST_F(AdapterTest, reads_load_all_latches_and_return_the_selected_plane) {
  planes(0x1234, {0x10, 0x20, 0x30, 0x40});
  for (std::uint8_t map = 0; map < 4; ++map) {
    gc(0x04, map);
    // The planes hold 10h, 20h, 30h and 40h, so the value returned tells which plane was selected.
    EXPECT_EQ(vga.read(0x1234), 0x10 * (map + 1));
  }
  const std::array<std::uint8_t, 4> expected = {0x10, 0x20, 0x30, 0x40};
  EXPECT_EQ(latches(), expected);

  // Read mode 1: bits of pixels whose colour equals Color Compare (plane 3 ignored).
  planes(0x0010, {0xF0, 0xCC, 0x00, 0xFF});
  // 08h turns on read mode 1. Colour 3 wants planes 0 and 1 set and plane 2 clear: F0h & CCh &
  // ~00h is C0h. Plane 3 holds FFh and would spoil the match, but the 07h in the next register
  // leaves it out.
  gc(0x05, 0x08);
  gc(0x02, 0x03);
  gc(0x07, 0x07);
  EXPECT_EQ(vga.read(0x0010), 0xC0);
}

TEST_F(AdapterTest, pixel_reads_the_planes_without_touching_the_latches) {
  planes(0, {0x80, 0x00, 0x00, 0x00});              // (0,0) colour 1
  planes(79, {0x01, 0x01, 0x01, 0x01});             // (639,0) colour 15
  planes(80 * 479 + 40, {0x00, 0x10, 0x10, 0x00});  // (323,479) colour 6
  // 65535 is 819 * 80 + 15, and the lowest bit of byte 15 is column 15 * 8 + 7 = 127.
  planes(65535, {0x00, 0x00, 0x00, 0x01});          // unshown memory: (127, 819) colour 8
  // Offset 5 holds zeros. If pixel() loaded the latches, the last pixel read would leave 01h in
  // plane 3 and the comparison at the end would fail.
  vga.read(5);
  const auto before = latches();
  EXPECT_EQ(vga.pixel(0, 0), 1);
  EXPECT_EQ(vga.pixel(1, 0), 0);
  EXPECT_EQ(vga.pixel(639, 0), 15);
  EXPECT_EQ(vga.pixel(638, 0), 0);
  EXPECT_EQ(vga.pixel(323, 479), 6);
  EXPECT_EQ(vga.pixel(127, 819), 8);
  EXPECT_EQ(latches(), before);
}

// The whole-screen, whole-row and eight-row reads are what pixel() says,
// pixel by pixel, in the planar mode and in the 256-colour mode alike (the
// pixels unlike a colour taken for each of the sixteen in turn). Like
// pixel(), they follow none of the read registers and leave the latches.
TEST(AdapterScreenReads, indexes_rows_and_columns_match_pixel_in_both_modes) {
  for (const std::uint8_t mode : {pmdc::vga::MODE_640X480X16, pmdc::vga::MODE_640X480X256}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Adapter a;
    a.bios_set_mode(mode);
    std::uint32_t seed = 12345;
    for (std::uint32_t offset = 0; offset < 65536; ++offset) {
      // A small generator with a fixed seed. Its top two bits choose the plane and bits 16 to 23
      // give the byte. In the planar mode an offset gets data in a single plane, so the pixels
      // there are black or colour 1, 2, 4 or 8.
      seed = seed * 1103515245u + 12345u;
      if (mode == pmdc::vga::MODE_640X480X16) {
        a.set_plane_byte(static_cast<int>(seed >> 30), static_cast<std::uint16_t>(offset),
                         static_cast<std::uint8_t>(seed >> 16));
      } else {
        a.write(static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(seed >> 16));
      }
    }
    // Read mode 1 comparing with colour 10 on all planes, read map 3.
    a.out16(pmdc::vga::GC_INDEX, pmdc::vga::GC_MODE | 0x08 << 8);
    a.out16(pmdc::vga::GC_INDEX, pmdc::vga::GC_COLOR_COMPARE | 0x0A << 8);
    a.out16(pmdc::vga::GC_INDEX, pmdc::vga::GC_READ_MAP_SELECT | 0x03 << 8);
    // Loads the latches from an offset with random data, so that a read which disturbed them would
    // show at the end.
    a.read(4321);
    const auto latches = [&a] {
      return std::array{a.latch(0), a.latch(1), a.latch(2), a.latch(3)};
    };
    const auto latched = latches();
    std::vector<std::uint8_t> all(640 * 480);
    a.read_indexes(all.data());
    // A row takes 320 bytes at two pixels each or 80 bytes at eight pixels each. The columns
    // buffer has one byte for each x, covering eight rows.
    std::vector<std::uint8_t> row(320), lit(80), unlike(80), columns(640);
    // Mismatches are counted rather than reported one by one, since a single fault could otherwise
    // print up to 307200 failures.
    int wrong_index = 0, wrong_nibble = 0, wrong_lit = 0, lit_pixels = 0, wrong_unlike = 0;
    int wrong_column = 0;
    for (int y = 0; y < 480; ++y) {
      a.read_row_nibbles(y, row.data());
      a.read_row_lit(y, lit.data());
      // The colour changes with the row, so 480 rows try each of the sixteen colours 30 times.
      const auto colour = static_cast<std::uint8_t>(y % 16);
      a.read_row_unlike(y, colour, unlike.data());
      // One call serves the next eight rows, so the buffer is refilled just when y is a multiple
      // of 8.
      if (y % 8 == 0) a.read_columns_lit(y, columns.data());
      for (int x = 0; x < 640; ++x) {
        // Bit 7 is the top row of the eight and bit 0 the bottom one.
        const bool dot = (columns[x] >> (7 - y % 8)) & 1;
        wrong_column += dot != (a.pixel(x, y) != 0);
        wrong_index += all[y * 640 + x] != a.pixel(x, y);
        // The left pixel of a pair is in the high nibble. In the 256-colour mode a pixel can
        // exceed 15, so its low four bits are compared.
        const int nibble = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        wrong_nibble += nibble != (a.pixel(x, y) & 0x0F);
        const bool bit = (lit[x / 8] >> (7 - x % 8)) & 1;
        wrong_lit += bit != (a.pixel(x, y) != 0);
        lit_pixels += bit;
        wrong_unlike += ((unlike[x / 8] >> (7 - x % 8)) & 1) != (a.pixel(x, y) != colour);
      }
    }
    EXPECT_EQ(wrong_index, 0);
    EXPECT_EQ(wrong_nibble, 0);
    EXPECT_EQ(wrong_lit, 0);
    EXPECT_EQ(wrong_unlike, 0);
    // Rows below the screen, the last of them wrapping to the planes' start.
    for (const int y : {480, 812}) {
      // In the planar layout row 819, the last of the eight from 812, starts at offset 65520. Its
      // first 16 bytes end plane memory, and from x = 128 on it reads from offset 0.
      a.read_columns_lit(y, columns.data());
      for (int x = 0; x < 640; ++x)
        for (int r = 0; r < 8; ++r)
          wrong_column += ((columns[x] >> (7 - r)) & 1) != (a.pixel(x, y + r) != 0);
    }
    EXPECT_EQ(wrong_column, 0);
    EXPECT_EQ(latches(), latched);
    // With the next check this shows that the data had both lit and black pixels, so the
    // comparisons were not passed by an empty screen.
    EXPECT_GT(lit_pixels, 0);
    EXPECT_LT(lit_pixels, 640 * 480) << "black pixels among them";
  }
}

TEST_F(AdapterTest, dac_moves_on_after_every_third_byte_and_wraps_after_255) {
  vga.out8(pmdc::vga::DAC_WRITE_INDEX, 254);
  // Ten bytes make three whole entries, 254, 255 and 0, and the red of entry 1.
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9, 10};
  for (std::uint8_t b : bytes) vga.out8(pmdc::vga::DAC_DATA, b);
  EXPECT_EQ(vga.dac(254).r, 1);
  EXPECT_EQ(vga.dac(254).b, 3);
  EXPECT_EQ(vga.dac(255).r, 4);
  EXPECT_EQ(vga.dac(255).b, 0x3F);  // six bits kept
  EXPECT_EQ(vga.dac(0).r, 7);
  EXPECT_EQ(vga.dac(0).b, 9);
  EXPECT_EQ(vga.dac(1).r, 10);
  // Still 1, because the index moves on with an entry's third byte and entry 1 has received just
  // its first.
  EXPECT_EQ(vga.dac_write_index(), 1);

  // Reading has its own starting index, and its first byte is the red of entry 255 again.
  vga.out8(pmdc::vga::DAC_READ_INDEX, 255);
  EXPECT_EQ(vga.in8(pmdc::vga::DAC_DATA), 4);
  EXPECT_EQ(vga.in8(pmdc::vga::DAC_DATA), 5);
}

TEST_F(AdapterTest, bios_palette_load_takes_17_bytes_and_shown_colour_follows_it) {
  std::vector<std::uint8_t> table(17);
  // Reverses the palette with bit 6 set on top: entry 0 is 4Fh, kept as 15, and entry 15 is 40h,
  // kept as 0. The seventeenth byte is the overscan.
  for (int i = 0; i < 16; ++i) table[i] = static_cast<std::uint8_t>(0x40 + 15 - i);
  table[16] = 0x2B;
  vga.bios_set_all_palette(table.data());
  EXPECT_EQ(vga.attribute_palette(0), 15);  // six bits kept
  EXPECT_EQ(vga.attribute_palette(15), 0);
  EXPECT_EQ(vga.overscan(), 0x2B);

  vga.out8(pmdc::vga::DAC_WRITE_INDEX, 15);
  for (std::uint8_t v : {63, 32, 1}) vga.out8(pmdc::vga::DAC_DATA, v);
  // Colour 0 goes through palette entry 0 to DAC entry 15, which was just loaded, so this follows
  // both steps of the lookup.
  const auto c = vga.shown_color(0);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 130);  // 32 * 255 / 63 = 129.5...
  EXPECT_EQ(c.b, 4);
}

TEST(AdapterRetrace, default_counter_makes_both_retrace_waits_end) {
  Adapter vga;
  // Shared by the three waits below, which follow the bit through clear, set and clear again. The
  // bound turns an endless wait into a failure.
  int polls = 0;
  while (vga.in8(pmdc::vga::INPUT_STATUS_1) & 0x08) ASSERT_LT(++polls, 100);
  while (!(vga.in8(pmdc::vga::INPUT_STATUS_1) & 0x08)) ASSERT_LT(++polls, 100);
  while (vga.in8(pmdc::vga::INPUT_STATUS_1) & 0x08) ASSERT_LT(++polls, 100);
  SUCCEED();
}

TEST(AdapterRetrace, injected_ticks_decide_the_retrace_bit) {
  auto now = std::make_shared<std::uint64_t>(0);
  // The lambda holds a copy of the shared pointer, so changing the number here changes what the
  // adapter reads.
  Adapter vga([now] { return *now; });
  // The rows fit a period of 16 ticks with the bit set in the last four: 28 is 12 ticks into the
  // second period. The pairs 11 and 12, and 15 and 16, pin both edges.
  const std::vector<std::pair<std::uint64_t, bool>> cases = {{0, false}, {11, false}, {12, true},
                                                             {15, true}, {16, false}, {28, true}};
  for (auto [tick, retrace] : cases) {
    *now = tick;
    EXPECT_EQ((vga.in8(pmdc::vga::INPUT_STATUS_1) & 0x08) != 0, retrace) << tick;
  }
}

TEST(AdapterRetrace, a_frozen_tick_source_still_lets_the_bit_cycle) {
  // The largest 64-bit value is among them because adding anything to it wraps round to small
  // numbers.
  for (std::uint64_t frozen : {std::uint64_t{0}, std::uint64_t{13}, ~std::uint64_t{0}}) {
    Adapter vga([frozen] { return frozen; });
    bool seen[2] = {false, false};
    // Polls for two whole periods, so a bit that moves on by one tick for each poll is seen in
    // both states.
    for (int i = 0; i < 2 * static_cast<int>(pmdc::vga::RETRACE_PERIOD_TICKS); ++i)
      seen[(vga.in8(pmdc::vga::INPUT_STATUS_1) >> 3) & 1] = true;
    EXPECT_TRUE(seen[0] && seen[1]) << frozen;
  }
}

TEST_F(AdapterTest, extended_registers_work_only_while_enabled) {
  vga.bios_set_mode(pmdc::vga::MODE_640X480X256);
  // Sent while the extended registers are locked, so it must have no effect. The same write after
  // the unlock at register 6 does take hold.
  seq(0xF9, 0x01);
  EXPECT_EQ(vga.seq_register(0xF9), 0x00);
  EXPECT_EQ(vga.seq_register(0x06), 0x00);
  // EAh unlocks, and the register then reads back as 01h rather than as the value written.
  seq(0x06, 0xEA);
  EXPECT_EQ(vga.seq_register(0x06), 0x01);
  seq(0xF9, 0x01);
  seq(0xF6, 0xA5);
  vga.out8(pmdc::vga::SEQ_INDEX, 0xF6);
  EXPECT_EQ(vga.in8(pmdc::vga::SEQ_DATA), 0xA5);
  seq(0x06, 0xAE);
  EXPECT_EQ(vga.in8(pmdc::vga::SEQ_DATA), 0x00);  // hidden again, but kept
  EXPECT_EQ(vga.seq_register(0xF6), 0xA5);
  EXPECT_EQ(vga.seq_register(0xF9), 0x01);
  // Locking hides the registers but the bank stays in force: F9h gives 1, the A5h in F6h gives 4,
  // and the clear bit 5 of the miscellaneous register adds nothing.
  EXPECT_EQ(vga.bank(), 5);
}

TEST_F(AdapterTest, bank_bits_come_from_f9_misc_bit5_and_f6) {
  vga.bios_set_mode(pmdc::vga::MODE_640X480X256);
  EXPECT_EQ(vga.bank(), 0);
  for (std::uint8_t b = 0; b < 8; ++b) {
    seq(0x06, 0xEA);
    seq(0xF9, b & 1);
    seq(0xF6, (b & 4) ? 0x05 : 0x00);
    // The two values differ in bit 5 alone, which supplies the 2 of the bank number.
    vga.out8(pmdc::vga::MISC_WRITE, static_cast<std::uint8_t>((b & 2) ? 0xE3 : 0xC3));
    seq(0x06, 0xAE);
    EXPECT_EQ(vga.bank(), b);
    EXPECT_EQ(vga.read_bank(), b);
    // Each bank gets its own byte at the same offset. Reading them all back after the loop shows
    // that no bank was overwritten by a later one.
    vga.write(0x1234, static_cast<std::uint8_t>(0x40 + b));
    EXPECT_EQ(vga.read(0x1234), 0x40 + b);
  }
  for (std::uint32_t b = 0; b < 8; ++b) EXPECT_EQ(vga.linear_byte(b * 65536 + 0x1234), 0x40 + b);
  EXPECT_EQ(vga.misc_output() & 0x20, 0x20);
  EXPECT_EQ(vga.in8(pmdc::vga::MISC_READ), vga.misc_output());
  // The 256-colour writes leave the planes alone.
  EXPECT_EQ(vga.plane_word(0x1234), 0u);
}

TEST_F(AdapterTest, attribute_port_takes_index_then_data_and_status_reads_reset_it) {
  // One port takes index and data in turn. Here 3 selects a palette entry and 2Ah is its value;
  // then 11h selects the overscan and 05h is its value.
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x03);
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x2A);
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x11);  // index again after a data byte
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x05);
  EXPECT_EQ(vga.attribute_palette(3), 0x2A);
  EXPECT_EQ(vga.overscan(), 0x05);
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x04);
  // An index is pending here. Without this status read the next 04h would be taken as data and 3Fh
  // as an index.
  vga.in8(pmdc::vga::INPUT_STATUS_1);  // back to expecting an index
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x04);
  vga.out8(pmdc::vga::ATTR_INDEX_DATA, 0x3F);
  EXPECT_EQ(vga.attribute_palette(4), 0x3F);
  EXPECT_EQ(vga.in8(pmdc::vga::ATTR_DATA_READ), 0x3F);
}

TEST_F(AdapterTest, picture_version_moves_on_memory_palette_dac_and_mode_changes) {
  auto v = vga.picture_version();
  // Compares with the version last seen and then remembers the new one, so each call reports on
  // what happened since the call before.
  auto changed = [&] {
    const auto now = vga.picture_version();
    const bool moved = now != v;
    v = now;
    return moved;
  };
  vga.write(0, 1);
  EXPECT_TRUE(changed());
  // A single byte counts as a change, before the entry's three bytes are complete.
  vga.out8(pmdc::vga::DAC_DATA, 3);
  EXPECT_TRUE(changed());
  std::vector<std::uint8_t> table(17, 1);
  vga.bios_set_all_palette(table.data());
  EXPECT_TRUE(changed());
  vga.bios_set_mode(pmdc::vga::MODE_640X480X16);
  EXPECT_TRUE(changed());
  // Loading latches and changing the bit mask affect later writes but not what is on screen, so
  // the version must stand still.
  vga.read(0);
  gc(0x08, 0x0F);
  EXPECT_FALSE(changed());
}

TEST_F(AdapterTest, port_log_records_outs_and_ins_in_order) {
  vga.record_ports(true);
  gc(0x08, 0x80);
  vga.out8(pmdc::vga::GC_DATA, 0x40);
  vga.in8(pmdc::vga::GC_DATA);
  vga.record_ports(false);
  // Sent after recording stopped, so it must not appear, while the entries already recorded stay
  // readable.
  gc(0x08, 0xFF);
  const auto& log = vga.port_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, pmdc::vga::PortAccess::Kind::out16);
  // A 16-bit out is one entry with the whole word, value 80h above index 08h, and is not split
  // into two byte accesses.
  EXPECT_EQ(log[0].value, 0x8008);
  EXPECT_EQ(log[1].kind, pmdc::vga::PortAccess::Kind::out8);
  EXPECT_EQ(log[1].port, pmdc::vga::GC_DATA);
  EXPECT_EQ(log[2].kind, pmdc::vga::PortAccess::Kind::in8);
  // For an in, the log keeps the value returned, here the 40h written just before.
  EXPECT_EQ(log[2].value, 0x40);
  vga.clear_port_log();
  EXPECT_TRUE(vga.port_log().empty());
}

}  // namespace
