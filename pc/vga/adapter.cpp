// The adapter model's colder parts: the ports other than the graphics
// controller's, the BIOS services and the mode set.
#include "pc/vga/adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace pmdc::vga {
namespace {

// The 16 colours of the planar modes point at these DAC entries after a mode set.
constexpr std::array<std::uint8_t, 16> DEFAULT_PALETTE = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Entry i of the 64 colours of the six-bit rgbRGB code: the primary bits
// (0-2) give two thirds of full intensity, the secondary bits (3-5) one third.
constexpr Rgb6 six_bit_colour(unsigned i) {
  auto level = [i](unsigned primary, unsigned secondary) {
    return static_cast<std::uint8_t>(42 * ((i >> primary) & 1) + 21 * ((i >> secondary) & 1));
  };
  return Rgb6{level(2, 5), level(1, 4), level(0, 3)};
}

// String operations go through the planes four words (one 16-byte vector)
// at a time, whatever the optimisation level.
using Words4 = PlaneWord __attribute__((vector_size(16)));

inline Words4 load4(const PlaneWord* p) {
  Words4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store4(PlaneWord* p, Words4 v) {
  std::memcpy(p, &v, sizeof v);
}

// Plane words p[0..n) become f(old) where `change` has bits, keep them
// elsewhere; f takes a word or four.
template <class F>
void update_words(PlaneWord* p, std::uint32_t n, PlaneWord change, F f) {
  const Words4 change4 = Words4{} + change;
  std::uint32_t i = 0;
  // Single words up to a 16-byte boundary, so no vector straddles two cache lines.
  for (; i < n && reinterpret_cast<std::uintptr_t>(p + i) % sizeof(Words4) != 0; ++i)
    p[i] = (f(p[i]) & change) | (p[i] & ~change);
  for (; i + 8 <= n; i += 8) {
    const Words4 a = load4(p + i), b = load4(p + i + 4);
    store4(p + i, (f(a) & change4) | (a & ~change4));
    store4(p + i + 4, (f(b) & change4) | (b & ~change4));
  }
  for (; i + 4 <= n; i += 4) {
    const Words4 old = load4(p + i);
    store4(p + i, (f(old) & change4) | (old & ~change4));
  }
  for (; i < n; ++i) p[i] = (f(p[i]) & change) | (p[i] & ~change);
}

// Plane byte b spread to eight bytes of 0 or 1, the leftmost pixel (bit 7)
// in the lowest byte: four lookups and three shifts give eight indexes.
constexpr std::array<std::uint64_t, 256> SPREAD_BITS = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i) table[b] |= std::uint64_t{(b >> (7 - i)) & 1u} << (8 * i);
  return table;
}();

// A plane word's eight pixels as a PNG's 4-bit row: pixel i (bit 7 - i of
// each plane byte) to nibble i, the first pixel in the high nibble of the
// lowest byte, plane p in bit p of its nibble. A permutation of the bits:
// bit 8p + 7 - i goes to 8 (i >> 1) + 4 (1 - (i & 1)) + p, which moves the
// five bits of a bit's place round a cycle (0 to 2 to 4 to 1 to 3 to 0,
// two of them turned over on the way): four swaps of two of those bits,
// two of them across the other diagonal. Applied to four words at once.
template <class W>
W exchange_bits(W x, int distance, PlaneWord mask) {
  const W t = ((x >> distance) ^ x) & mask;
  return x ^ t ^ (t << distance);
}
template <class W>
W nibble_pixels(W x) {
  x = exchange_bits(x, 3, 0x0A0A0A0Au);     // place bits 0 and 2
  x = exchange_bits(x, 17, 0x00005555u);    // 0 and 4, both turned over
  x = exchange_bits(x, 3, 0x11111111u);     // 0 and 1, both turned over
  return exchange_bits(x, 7, 0x00AA00AAu);  // 0 and 3
}

// The eight-line read: sixteen plane bytes of each of eight lines at a
// time, two lanes of 64 bits a vector.
using Lanes2 = std::uint64_t __attribute__((vector_size(16)));
constexpr int COLUMN_ROWS = 8;
constexpr std::uint32_t BYTES_PER_BLOCK = 16;

// Four plane words from p, the first in the low half of lane 0.
Lanes2 load_word_pairs(const PlaneWord* p) {
  Lanes2 v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = (v << 32) | (v >> 32);
  return v;
}

// a where mask has bits, b elsewhere.
Lanes2 select(Lanes2 a, Lanes2 b, std::uint64_t mask) {
  return b ^ ((a ^ b) & mask);
}

// Sixteen plane words (plane bytes b..b+15 of a line) to one lit byte each,
// the four planes or-ed: halves of words first, then bytes, each step
// merging two vectors into one. Byte e of lane l (e = 4 h1 + 2 h0 + d)
// ends up with plane byte 8 d + 4 h0 + 2 l + h1, where block_byte() finds it.
Lanes2 lit_bytes(const PlaneWord* p) {
  constexpr std::uint64_t LOW_HALVES = 0x0000FFFF0000FFFFull;
  constexpr std::uint64_t LOW_BYTES = 0x00FF00FF00FF00FFull;
  const Lanes2 w0 = load_word_pairs(p), w1 = load_word_pairs(p + 4);
  const Lanes2 w2 = load_word_pairs(p + 8), w3 = load_word_pairs(p + 12);
  const Lanes2 first = select(w0 | (w0 >> 16), w1 | (w1 << 16), LOW_HALVES);
  const Lanes2 second = select(w2 | (w2 >> 16), w3 | (w3 << 16), LOW_HALVES);
  return select(first | (first >> 8), second | (second << 8), LOW_BYTES);
}

// The plane byte of the block whose columns end up in word i, lane l.
constexpr std::uint32_t block_byte(int i, int l) {
  return static_cast<std::uint32_t>(8 * (i & 1) + 4 * ((i >> 1) & 1) + 2 * l + (i >> 2));
}

// Words a, b differ in bit t of their index; bit t of a bit's place in
// the word is the one at distance 1 << t. Across the diagonal a bit at
// (index bit x, place bit y) moves to (y, x); across the other one to
// (not y, not x).
void swap_diagonal(Lanes2& a, Lanes2& b, int distance, std::uint64_t low_units) {
  const Lanes2 t = ((a >> distance) ^ b) & low_units;
  b ^= t;
  a ^= t << distance;
}
void swap_antidiagonal(Lanes2& a, Lanes2& b, int distance, std::uint64_t low_units) {
  const Lanes2 t = (a ^ (b >> distance)) & low_units;
  a ^= t;
  b ^= t << distance;
}

// The four pairs of words whose indexes differ in bit T, each swapped
// across a diagonal at `distance`, written out so that the eight words
// stay in registers.
template <int T, bool ANTI, std::size_t... J>
void swap_pairs(std::array<Lanes2, COLUMN_ROWS>& w, int distance, std::uint64_t low_units,
                std::index_sequence<J...>) {
  constexpr auto first = [](std::size_t j) { return (j >> T << (T + 1)) | (j & ((1u << T) - 1)); };
  if constexpr (ANTI)
    (swap_antidiagonal(w[first(J)], w[first(J) | 1u << T], distance, low_units), ...);
  else
    (swap_diagonal(w[first(J)], w[first(J) | 1u << T], distance, low_units), ...);
}
template <int T, bool ANTI>
void swap_pairs(std::array<Lanes2, COLUMN_ROWS>& w, int distance, std::uint64_t low_units) {
  swap_pairs<T, ANTI>(w, distance, low_units, std::make_index_sequence<COLUMN_ROWS / 2>{});
}

// Word r holds row r's lit bits, the bit of pixel k of byte e at place
// 8 e + 7 - k. Exchanging the word index with the place's low three bits
// (complemented both ways) and then with its high three leaves in word e
// the columns of byte e: pixel k's in byte k, row r's dot at bit 7 - r.
void rows_to_columns(std::array<Lanes2, COLUMN_ROWS>& w) {
  swap_pairs<0, true>(w, 1, 0x5555555555555555ull);
  swap_pairs<1, true>(w, 2, 0x3333333333333333ull);
  swap_pairs<2, true>(w, 4, 0x0F0F0F0F0F0F0F0Full);
  swap_pairs<0, false>(w, 8, 0x00FF00FF00FF00FFull);
  swap_pairs<1, false>(w, 16, 0x0000FFFF0000FFFFull);
  swap_pairs<2, false>(w, 32, 0x00000000FFFFFFFFull);
}

// Eight column bytes, the first in the low byte, to out in order.
void store_columns(std::uint8_t* out, std::uint64_t columns) {
  if constexpr (std::endian::native == std::endian::big) columns = __builtin_bswap64(columns);
  std::memcpy(out, &columns, sizeof columns);
}

constexpr std::uint8_t MISC_PLANAR = 0xE3;  // colour I/O, RAM on, 25 MHz, 480-line sync
constexpr std::uint8_t MISC_256 = 0xC3;     // as planar, page bit clear: bank 0 after the set
constexpr std::uint8_t MISC_TEXT = 0x67;

}  // namespace

Adapter::Adapter() : Adapter(TickSource{}) {}

Adapter::Adapter(TickSource ticks) : ticks_(std::move(ticks)) {
  if (!planes_) throw std::bad_alloc();
  bios_set_mode(MODE_TEXT_80X25);
}

void Adapter::log_access(PortAccess::Kind kind, std::uint16_t port, std::uint16_t value) {
  log_.push_back({kind, port, value});
}

void Adapter::other_port_write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case SEQ_INDEX:
      seq_.index = value;
      break;
    case SEQ_DATA:
      seq_data_write(value);
      break;
    case MISC_WRITE:
      misc_.raw = value;
      update_banks();
      break;
    case ATTR_INDEX_DATA:
      attr_port_write(value);
      break;
    case DAC_READ_INDEX:
      dac_.set_read_index(value);
      break;
    case DAC_WRITE_INDEX:
      dac_.set_write_index(value);
      break;
    case DAC_DATA:
      dac_.write_data(value);
      ++version_;
      break;
    default:
      break;  // ports the model does not decode
  }
}

void Adapter::seq_data_write(std::uint8_t value) {
  seq_.write(seq_.index, value);
  if (seq_.index == SEQ_BANK_HIGH || seq_.index == SEQ_BANK_LOW) update_banks();
}

void Adapter::attr_port_write(std::uint8_t value) {
  if (!attr_.expect_data) {
    attr_.index = value & 0x3F;
  } else {
    attr_.write(attr_.index & 0x1F, value);
    ++version_;
  }
  attr_.expect_data = !attr_.expect_data;
}

std::uint8_t Adapter::input_status_1() {
  attr_.expect_data = false;  // a read resets the attribute flip-flop
  std::uint64_t t = ticks_ ? ticks_() : polls_++;
  // The beam never stands still between two reads: a tick source that has
  // not moved (or went back) counts as one tick on, so every wait ends.
  if (status_read_ && t <= last_tick_) t = last_tick_ + 1;
  status_read_ = true;
  last_tick_ = t;
  const bool retrace = t % RETRACE_PERIOD_TICKS >= RETRACE_PERIOD_TICKS - RETRACE_TICKS;
  return retrace ? STATUS_VERTICAL_RETRACE | STATUS_DISPLAY_DISABLED : 0x00;
}

std::uint8_t Adapter::in8(std::uint16_t port) {
  std::uint8_t v = 0xFF;  // undecoded ports float high
  switch (port) {
    case GC_INDEX:
      v = gc_.index;
      break;
    case GC_DATA:
      v = gc_.read(gc_.index);
      break;
    case SEQ_INDEX:
      v = seq_.index;
      break;
    case SEQ_DATA:
      v = seq_.read(seq_.index);
      break;
    case MISC_READ:
      v = misc_.raw;
      break;
    case ATTR_INDEX_DATA:
      v = attr_.index;
      break;
    case ATTR_DATA_READ:
      v = attribute_register(attr_.index & 0x1F);
      break;
    case DAC_WRITE_INDEX:
      v = dac_.write_index;
      break;
    case DAC_DATA:
      v = dac_.read_data();
      break;
    case INPUT_STATUS_1:
      v = input_status_1();
      break;
    default:
      break;
  }
  if (recording_) log_.push_back({PortAccess::Kind::in8, port, v});
  return v;
}

void Adapter::update_banks() {
  const std::uint32_t low = (seq_.raw[SEQ_BANK_LOW] & 1u) | ((misc_.raw & MISC_PAGE_BIT) >> 4);
  read_base_ = (low | ((seq_.raw[SEQ_BANK_HIGH] & 0x01u) << 2)) << 16;
  write_base_ = (low | (seq_.raw[SEQ_BANK_HIGH] & 0x04u)) << 16;
}

void Adapter::write_string(std::uint16_t offset, const std::uint8_t* src, std::uint32_t count) {
  if (mode_ == MODE_640X480X256 && count <= PLANE_BYTES - offset) {
    std::copy_n(src, count, linear_.begin() + write_base_ + offset);
    memory_changed_ = true;
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) write(static_cast<std::uint16_t>(offset + i), src[i]);
}

void Adapter::read_string(std::uint16_t offset, std::uint8_t* dst, std::uint32_t count) {
  if (mode_ == MODE_640X480X256 && count <= PLANE_BYTES - offset) {
    std::copy_n(linear_.begin() + read_base_ + offset, count, dst);
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) dst[i] = read(static_cast<std::uint16_t>(offset + i));
}

void Adapter::move_string(std::uint16_t dst, std::uint16_t src, std::uint32_t count,
                          bool downwards) {
  const int step = downwards ? -1 : 1;
  if (dst == src && count != 0 && count <= PLANE_BYTES) {
    const auto last = static_cast<std::uint16_t>(src + step * static_cast<int>(count - 1));
    if (update_in_place(downwards ? last : src, count, last)) return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const int d = step * static_cast<int>(i);
    write(static_cast<std::uint16_t>(dst + d), read(static_cast<std::uint16_t>(src + d)));
  }
}

// In place, with every plane taking Set/Reset, the byte read does not matter:
// each word becomes the write rule of its own old value, whatever the order.
// Words offset..offset+count-1 (count at most 64 Ki), `last` the one read
// last. False when the registers ask for the general path.
bool Adapter::update_in_place(std::uint16_t offset, std::uint32_t count, std::uint16_t last) {
  if (mode_ == MODE_640X480X256 || gc_.write_mode != 0 || gc_.enable_set_reset != 0xFFFFFFFFu)
    return false;
  const PlaneWord sr = gc_.set_reset, change = gc_.bit_mask & seq_.map_mask;
  const PlaneWord last_read = planes_[last];
  std::uint32_t at = offset;
  for (std::uint32_t left = count; left != 0;) {
    const std::uint32_t span = std::min(left, PLANE_BYTES - at);
    PlaneWord* p = planes_.get() + at;
    switch (gc_.function) {
      case 0:
        // Every bit replaced: nothing of the old words is needed.
        if (change == 0xFFFFFFFFu) {
          fill_planes(at, span, sr, sr);
          break;
        }
        update_words(p, span, change, [sr](auto old) { return decltype(old){} + sr; });
        break;
      case 1:
        update_words(p, span, change, [sr](auto old) { return sr & old; });
        break;
      case 2:
        update_words(p, span, change, [sr](auto old) { return sr | old; });
        break;
      default:
        update_words(p, span, change, [sr](auto old) { return sr ^ old; });
        break;
    }
    left -= span;
    at = (at + span) % PLANE_BYTES;
  }
  // The latches hold what the last read saw, before its write.
  latches_ = last_read;
  memory_changed_ = true;
  // Zero planes stay zero under AND, or where no bit of Set/Reset is let through.
  planes_blank_ = planes_blank_ && (gc_.function == 1 || (sr & change) == 0);
  return true;
}

void Adapter::fill_planes(std::uint32_t first, std::uint32_t words, PlaneWord even, PlaneWord odd) {
  // Black over blank planes changes nothing; skipping it leaves the pages
  // a chart never draws on untouched (each costs a page fault).
  if (planes_blank_ && even == 0 && odd == 0) return;
  PlaneWord* p = planes_.get() + first;
  const PlaneWord mm = seq_.map_mask;
  planes_blank_ = false;
  std::uint32_t i = 0;
  if (mm == 0xFFFFFFFFu) {
    const Words4 pattern = {even, odd, even, odd};
    for (; i + 16 <= words; i += 16) {  // a cache line per round
      store4(p + i, pattern);
      store4(p + i + 4, pattern);
      store4(p + i + 8, pattern);
      store4(p + i + 12, pattern);
    }
    for (; i + 4 <= words; i += 4) store4(p + i, pattern);
  }
  for (; i < words; ++i) p[i] = store_planes(p[i], (i & 1) ? odd : even, mm);
}

void Adapter::store_string16(std::uint16_t offset, std::uint16_t value, std::uint32_t count) {
  if (mode_ == MODE_640X480X256) {
    for (std::uint32_t i = 0; i < count; ++i)
      write16(static_cast<std::uint16_t>(offset + 2 * i), value);
    return;
  }
  if (count == 0) return;
  // Nothing is read on the way, so the latches, and with them the data for
  // either byte of the word, stay the same throughout.
  PlaneWord even = write_planes(gc_, latches_, static_cast<std::uint8_t>(value));
  PlaneWord odd = write_planes(gc_, latches_, static_cast<std::uint8_t>(value >> 8));
  std::uint64_t bytes = 2ull * count;
  std::uint32_t at = offset;
  while (bytes != 0) {
    const auto span = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, PLANE_BYTES - at));
    fill_planes(at, span, even, odd);
    if (span & 1) std::swap(even, odd);
    bytes -= span;
    at = (at + span) % PLANE_BYTES;
  }
  memory_changed_ = true;
}

void Adapter::reset_registers(std::uint8_t mode) {
  gc_ = GraphicsController{};
  const std::array<std::uint8_t, GC_REGISTER_COUNT> gc_defaults = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                                   0x00, 0x05, 0x0F, 0xFF};
  for (std::size_t i = 0; i < gc_defaults.size(); ++i)
    gc_.write(static_cast<std::uint8_t>(i), gc_defaults[i]);

  seq_ = Sequencer{};
  const std::array<std::uint8_t, 5> seq_defaults = {0x03, 0x01, 0x0F, 0x00, 0x06};
  for (std::size_t i = 0; i < seq_defaults.size(); ++i)
    seq_.write(static_cast<std::uint8_t>(i), seq_defaults[i]);

  misc_.raw = mode == MODE_640X480X256  ? MISC_256
              : mode == MODE_TEXT_80X25 ? MISC_TEXT
                                        : MISC_PLANAR;
  update_banks();

  attr_ = AttributeController{};
  for (std::uint8_t i = 0; i < 16; ++i)
    attr_.write(i, mode == MODE_640X480X256 ? i : DEFAULT_PALETTE[i]);
  attr_.write(ATTR_MODE, mode == MODE_640X480X256 ? 0x41 : mode == MODE_TEXT_80X25 ? 0x0C : 0x01);
  attr_.write(ATTR_PLANE_ENABLE, 0x0F);
}

void Adapter::bios_set_mode(std::uint8_t mode) {
  mode_ = mode;
  reset_registers(mode);
  latches_ = 0;
  if (!planes_blank_) clear_planes();
  if (mode == MODE_640X480X16) take_screen_pages();
  // The 256-colour memory exists only while its mode is set, so the
  // planar chart never pays for touching half a megabyte it does not use.
  if (mode == MODE_640X480X256) {
    linear_.assign(LINEAR_BYTES, 0);
  } else {
    linear_.clear();
    linear_.shrink_to_fit();
  }

  dac_ = Dac{};
  if (mode == MODE_640X480X256) {
    for (unsigned i = 0; i < 16; ++i) dac_.entries[i] = six_bit_colour(DEFAULT_PALETTE[i]);
  } else {
    for (unsigned i = 0; i < 64; ++i) dac_.entries[i] = six_bit_colour(i);
  }
  ++version_;
}

// Fresh zero pages in place of the written ones: cheaper than storing
// zeros over every page, which would touch those never drawn on.
void Adapter::clear_planes() {
  if (PlaneWord* fresh = static_cast<PlaneWord*>(std::calloc(PLANE_BYTES, sizeof(PlaneWord))))
    planes_.reset(fresh);
  else
    std::fill_n(planes_.get(), PLANE_BYTES, PlaneWord{0});
  planes_blank_ = true;
}

// Every chart draws on every line of the screen, reading a plane word
// before it writes it: taken by a read first, a page faults twice (the
// shared zero page, then a copy of it). A store into each page of the
// screen takes it once.
void Adapter::take_screen_pages() {
  constexpr std::uint32_t SCREEN_WORDS = BYTES_PER_LINE * SCREEN_HEIGHT;
  if (page_taker_ && page_taker_(planes_.get(), SCREEN_WORDS * sizeof(PlaneWord))) return;
  constexpr std::uint32_t PAGE_WORDS = 4096 / sizeof(PlaneWord);
  volatile PlaneWord* words = planes_.get();
  for (std::uint32_t i = 0; i < SCREEN_WORDS; i += PAGE_WORDS) words[i] = 0;
}

void Adapter::bios_set_all_palette(const std::uint8_t* table) {
  for (std::uint8_t i = 0; i < ATTR_PALETTE_COUNT; ++i) attr_.write(i, table[i]);
  attr_.write(ATTR_OVERSCAN, table[ATTR_PALETTE_COUNT]);
  ++version_;
}

void Adapter::set_plane_byte(int plane, std::uint16_t offset, std::uint8_t value) {
  const int shift = 8 * (plane & 3);
  planes_[offset] = (planes_[offset] & ~(0xFFu << shift)) | (PlaneWord{value} << shift);
  planes_blank_ = false;
  ++version_;
}

std::uint8_t Adapter::seq_register(std::uint8_t index) const {
  return index == SEQ_EXTENSIONS ? seq_.read(SEQ_EXTENSIONS) : seq_.raw[index];
}

std::uint8_t Adapter::attribute_register(std::uint8_t index) const {
  return index < attr_.raw.size() ? attr_.raw[index] : 0x00;
}

void Adapter::read_indexes(std::uint8_t* out) const {
  if (mode_ == MODE_640X480X256) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x) *out++ = pixel(x, y);
    return;
  }
  for (std::uint32_t offset = 0; offset < BYTES_PER_LINE * SCREEN_HEIGHT; ++offset) {
    const PlaneWord w = planes_[offset];
    std::uint64_t eight = 0;
    for (int p = 0; p < PLANE_COUNT; ++p) eight |= SPREAD_BITS[lane(w, p)] << p;
    std::memcpy(out + PIXELS_PER_BYTE * offset, &eight, sizeof eight);
  }
}

void Adapter::read_row_nibbles(int y, std::uint8_t* out) const {
  if (mode_ == MODE_640X480X256) {
    for (int x = 0; x < SCREEN_WIDTH; x += 2)
      *out++ = static_cast<std::uint8_t>((pixel(x, y) & 0x0F) << 4 | (pixel(x + 1, y) & 0x0F));
    return;
  }
  const PlaneWord* row = planes_.get() + planar_offset(0, static_cast<std::uint32_t>(y));
  static_assert(BYTES_PER_LINE % 4 == 0);
  for (std::uint32_t b = 0; b < BYTES_PER_LINE; b += 4) {
    const Words4 four = nibble_pixels(load4(row + b));
    std::memcpy(out + 4 * b, &four, sizeof four);
  }
}

void Adapter::read_row_lit(int y, std::uint8_t* out) const {
  if (mode_ == MODE_640X480X256) {
    for (int x = 0; x < SCREEN_WIDTH; x += PIXELS_PER_BYTE) {
      std::uint8_t lit = 0;
      for (int i = 0; i < PIXELS_PER_BYTE; ++i)
        if (pixel(x + i, y) != 0) lit |= static_cast<std::uint8_t>(0x80 >> i);
      *out++ = lit;
    }
    return;
  }
  // The row through a local pointer: stores through out (a byte pointer,
  // which may alias anything) would otherwise reload planes_ every byte and
  // keep the loop from being vectorised.
  const PlaneWord* row = planes_.get() + planar_offset(0, static_cast<std::uint32_t>(y));
  for (std::uint32_t b = 0; b < BYTES_PER_LINE; ++b) {
    PlaneWord w = row[b];
    w |= w >> 16;
    out[b] = static_cast<std::uint8_t>(w | w >> 8);
  }
}

void Adapter::read_row_unlike(int y, std::uint8_t colour, std::uint8_t* out) const {
  if (mode_ == MODE_640X480X256) {
    for (int x = 0; x < SCREEN_WIDTH; x += PIXELS_PER_BYTE) {
      std::uint8_t unlike = 0;
      for (int i = 0; i < PIXELS_PER_BYTE; ++i)
        if (pixel(x + i, y) != colour) unlike |= static_cast<std::uint8_t>(0x80 >> i);
      *out++ = unlike;
    }
    return;
  }
  // Through a local pointer, as read_row_lit, so the loop is vectorised.
  const PlaneWord like = plane_lanes(colour);
  const PlaneWord* row = planes_.get() + planar_offset(0, static_cast<std::uint32_t>(y));
  for (std::uint32_t b = 0; b < BYTES_PER_LINE; ++b) {
    PlaneWord w = row[b] ^ like;
    w |= w >> 16;
    out[b] = static_cast<std::uint8_t>(w | w >> 8);
  }
}

void Adapter::read_columns_lit(int y, std::uint8_t* out) const {
  // Lines off the screen go pixel by pixel, wrapping as pixel() does.
  if (mode_ == MODE_640X480X256 || y < 0 || y > SCREEN_HEIGHT - COLUMN_ROWS) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      std::uint8_t dots = 0;
      for (int r = 0; r < COLUMN_ROWS; ++r)
        if (pixel(x, y + r) != 0) dots |= static_cast<std::uint8_t>(0x80 >> r);
      out[x] = dots;
    }
    return;
  }
  const PlaneWord* top = planes_.get() + planar_offset(0, static_cast<std::uint32_t>(y));
  static_assert(BYTES_PER_LINE % BYTES_PER_BLOCK == 0);
  for (std::uint32_t b = 0; b < BYTES_PER_LINE; b += BYTES_PER_BLOCK) {
    std::array<Lanes2, COLUMN_ROWS> w;
    for (int r = 0; r < COLUMN_ROWS; ++r) w[r] = lit_bytes(top + r * BYTES_PER_LINE + b);
    rows_to_columns(w);
    for (int i = 0; i < COLUMN_ROWS; ++i)
      for (int l = 0; l < 2; ++l)
        store_columns(out + PIXELS_PER_BYTE * (b + block_byte(i, l)), w[i][l]);
  }
}

Rgb8 Adapter::shown_color(int index) const {
  const unsigned entry =
      mode_ == MODE_640X480X256 ? static_cast<unsigned>(index) & 0xFF : attr_.palette(index);
  const Rgb6 c = dac_.entries[entry];
  return scale_6_to_8(c);
}

}  // namespace pmdc::vga
