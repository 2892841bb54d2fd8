// Deflate's format (RFC 1951) as far as this encoder needs it: matches of
// two distances only, one block of dynamic codes, the zlib wrapper around
// it (RFC 1950). The checksums are libdeflate's.
#include "host/png/row_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <queue>
#include <utility>

namespace pmdc {
namespace {

// Shorter repeats cost about what their bytes do as literals.
constexpr std::size_t MIN_MATCH = 4;
constexpr std::size_t MAX_MATCH = 258;
constexpr std::size_t WINDOW = 32768;
constexpr int LITERAL_LENGTH_CODES = 286;
constexpr int DISTANCE_CODES = 30;
constexpr int LENGTH_CODE_CODES = 19;
constexpr int END_OF_BLOCK = 256;
constexpr int FIRST_LENGTH_CODE = 257;
constexpr int MAX_CODE_BITS = 15;
constexpr std::size_t CODE_LENGTH_SLOTS = MAX_CODE_BITS + 1;  // 0 to 15 bits
constexpr int MAX_LENGTH_CODE_BITS = 7;

// Base values and extra bits of the length and distance codes (3.2.5).
constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DISTANCE_EXTRA = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the lengths of the code length code are sent (3.2.7).
constexpr std::array<std::uint8_t, LENGTH_CODE_CODES> LENGTH_CODE_ORDER = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// The code length code's repeats: 16 the last length 3-6 times, 17 and 18
// a zero 3-10 and 11-138 times.
constexpr int REPEAT_LAST = 16, REPEAT_ZERO = 17, REPEAT_ZERO_LONG = 18;

// The code whose base is the last not above value.
template <std::size_t N>
constexpr int code_of(const std::array<std::uint16_t, N>& bases, std::size_t value) {
  int code = 0;
  while (code + 1 < static_cast<int>(N) && bases[code + 1] <= value) ++code;
  return code;
}

// The length code of every match length, looked up for each match.
constexpr std::array<std::uint8_t, MAX_MATCH + 1> LENGTH_CODE = [] {
  std::array<std::uint8_t, MAX_MATCH + 1> table{};
  for (std::size_t l = 3; l <= MAX_MATCH; ++l)
    table[l] = static_cast<std::uint8_t>(code_of(LENGTH_BASE, l));
  return table;
}();

// How many bytes from a and b on are equal, at most limit: a word at a time.
std::size_t equal_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  for (; n + sizeof(std::uint64_t) <= limit; n += sizeof(std::uint64_t)) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + n, sizeof x);
    std::memcpy(&y, b + n, sizeof y);
    if (const std::uint64_t differ = x ^ y; differ != 0) {
      const int same_bits = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                       : std::countl_zero(differ);
      return n + static_cast<std::size_t>(same_bits) / 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The length of the match at distance back from data + i, at most limit;
// below MIN_MATCH when there is none, found at once where the first bytes
// differ, as they do at most places in text and curves.
std::size_t match_length(const std::uint8_t* at, std::size_t distance, std::size_t limit) {
  std::uint32_t x = 0, y = 0;
  if (limit < MIN_MATCH) return 0;
  std::memcpy(&x, at, sizeof x);
  std::memcpy(&y, at - distance, sizeof y);
  return x == y ? equal_bytes(at, at - distance, limit) : 0;
}

// A literal byte (distance 0) or a match of length bytes at distance.
struct Piece {
  std::uint16_t length_or_byte;
  std::uint16_t distance;
};

// The rows as literals and matches, the longer of the run and the row above
// taken at each place, greedily. The rows are taken as the parse reaches
// them, into a window that keeps a row behind the place and a longest
// match ahead of it: no copy of the whole picture is made. Their checksum
// is taken on the way.
class Parse {
 public:
  Parse(int rows, std::size_t row, const RowBytes& source)
      : rows_(rows), row_(row), source_(source), rows_reach_(row > 1 && row <= WINDOW) {
    pieces.reserve(static_cast<std::size_t>(rows) * row / 8 + 16);
  }

  void run() {
    for (fill(); at_ < window_.size(); fill()) {
      const std::uint8_t* here = window_.data() + at_;
      const std::size_t limit = std::min(MAX_MATCH, window_.size() - at_);
      const std::size_t place = done_ + at_;
      std::size_t length = place >= 1 ? match_length(here, 1, limit) : 0, distance = 1;
      if (rows_reach_ && place >= row_ && length < limit) {
        if (const std::size_t above = match_length(here, row_, limit); above > length) {
          length = above;
          distance = row_;
        }
      }
      if (length >= MIN_MATCH) {
        pieces.push_back(
            {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
        at_ += length;
      } else {
        pieces.push_back({*here, 0});
        ++at_;
      }
    }
  }

  std::vector<Piece> pieces;
  std::uint32_t adler = 1;

 private:
  // Rows enough for a longest match ahead; what lies more than a row
  // behind dropped now and then.
  void fill() {
    const std::size_t behind = std::max<std::size_t>(row_, 1);
    if (at_ > behind + SLIDE) {
      const std::size_t drop = at_ - behind;
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
      done_ += drop;
      at_ -= drop;
    }
    while (window_.size() - at_ < MAX_MATCH && next_ < rows_) {
      const std::size_t end = window_.size();
      window_.resize(end + row_);
      source_(next_++, window_.data() + end);
      adler = libdeflate_adler32(adler, window_.data() + end, row_);
    }
  }

  static constexpr std::size_t SLIDE = 16384;
  const int rows_;
  const std::size_t row_;
  const RowBytes& source_;
  const bool rows_reach_;
  std::vector<std::uint8_t> window_;
  std::size_t at_ = 0;    // the next byte to take, in the window
  std::size_t done_ = 0;  // bytes dropped from the window's front
  int next_ = 0;          // the next row to take from the source
};

// The depth of every leaf of Huffman's tree for freq (0 where unused). Ties
// go to the lower node, so the same data always gives the same file.
std::vector<std::uint8_t> huffman_lengths(const std::vector<std::uint32_t>& freq) {
  using Node = std::pair<std::uint64_t, std::size_t>;  // weight, index
  std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
  std::vector<std::size_t> parent(freq.size(), 0);
  for (std::size_t s = 0; s < freq.size(); ++s)
    if (freq[s] != 0) queue.push({freq[s], s});
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    parent[a.second] = parent[b.second] = parent.size();
    queue.push({a.first + b.first, parent.size()});
    parent.push_back(0);
  }
  const std::size_t root = queue.empty() ? 0 : queue.top().second;
  std::vector<std::uint8_t> lengths(freq.size(), 0);
  for (std::size_t s = 0; s < freq.size(); ++s) {
    if (freq[s] == 0) continue;
    for (std::size_t node = s; node != root; node = parent[node]) ++lengths[s];
  }
  return lengths;
}

// Code lengths of a prefix code for freq of at most limit bits: where
// Huffman's tree is deeper, the counts are halved (none to zero) until it
// is not, which ends with all counts one at the latest. Two symbols at
// least get a code, as an inflater takes only complete codes.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> freq, int limit) {
  auto used = std::count_if(freq.begin(), freq.end(), [](std::uint32_t f) { return f != 0; });
  for (std::size_t s = 0; used < 2 && s < freq.size(); ++s) {
    if (freq[s] == 0) freq[s] = 1, ++used;
  }
  for (;;) {
    std::vector<std::uint8_t> lengths = huffman_lengths(freq);
    if (*std::max_element(lengths.begin(), lengths.end()) <= limit) return lengths;
    for (std::uint32_t& f : freq) f = (f + 1) / 2;
  }
}

// The canonical codes of the lengths (3.2.2), bit-reversed: deflate sends a
// code's top bit first into a stream filled from each byte's bottom bit.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  std::array<unsigned, CODE_LENGTH_SLOTS> count{};
  std::array<unsigned, CODE_LENGTH_SLOTS> next_code{};
  for (const std::uint8_t l : lengths)
    if (l != 0) ++count[l];
  unsigned code = 0;
  for (int bits = 1; bits <= MAX_CODE_BITS; ++bits)
    next_code[bits] = code = (code + count[bits - 1]) << 1;
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    unsigned c = next_code[l]++, reversed = 0;
    for (int b = 0; b < l; ++b, c >>= 1) reversed = reversed << 1 | (c & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
  return codes;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t bits, int count) {
    buffer_ |= std::uint64_t{bits} << filled_;
    for (filled_ += count; filled_ >= 8; filled_ -= 8, buffer_ >>= 8)
      out_.push_back(static_cast<std::uint8_t>(buffer_));
  }
  void finish() {
    if (filled_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// A prefix code: each symbol's length and bit-reversed code.
struct Code {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;
  void put(BitWriter& bits, std::size_t symbol) const { bits.put(codes[symbol], lengths[symbol]); }
  // The symbol's code and then its extra bits, in one go.
  void put(BitWriter& bits, std::size_t symbol, unsigned extra, int extra_bits) const {
    bits.put(codes[symbol] | extra << lengths[symbol], lengths[symbol] + extra_bits);
  }
};

Code code_for(const std::vector<std::uint32_t>& freq, int limit) {
  Code c{code_lengths(freq, limit), {}};
  c.codes = canonical_codes(c.lengths);
  return c;
}

struct LengthSymbol {
  std::uint8_t symbol;
  std::uint8_t extra;  // the repeat count less its least
};

// The two codes' lengths, one sequence, with runs of zeros and of a
// repeated length shortened by the repeat symbols.
std::vector<LengthSymbol> length_symbols(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthSymbol> out;
  for (std::size_t i = 0; i < lengths.size();) {
    const std::uint8_t v = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == v) ++run;
    if (v == 0 && run >= 3) {
      const std::size_t take = std::min<std::size_t>(run, 138);
      out.push_back(take >= 11
                        ? LengthSymbol{REPEAT_ZERO_LONG, static_cast<std::uint8_t>(take - 11)}
                        : LengthSymbol{REPEAT_ZERO, static_cast<std::uint8_t>(take - 3)});
      i += take;
    } else if (v != 0 && run >= 4) {
      const std::size_t repeats = std::min<std::size_t>(run - 1, 6);
      out.push_back({v, 0});
      out.push_back({REPEAT_LAST, static_cast<std::uint8_t>(repeats - 3)});
      i += 1 + repeats;
    } else {
      out.push_back({v, 0});
      ++i;
    }
  }
  return out;
}

int repeat_bits(int symbol) {
  return symbol == REPEAT_LAST ? 2 : symbol == REPEAT_ZERO ? 3 : symbol == REPEAT_ZERO_LONG ? 7 : 0;
}

// The dynamic block's header: how many codes of each kind, then their
// lengths, sent by a code of their own (3.2.7).
void put_header(BitWriter& bits, const Code& literals, const Code& distances) {
  int literal_count = LITERAL_LENGTH_CODES, distance_count = DISTANCE_CODES;
  while (literal_count > FIRST_LENGTH_CODE && literals.lengths[literal_count - 1] == 0)
    --literal_count;
  while (distance_count > 1 && distances.lengths[distance_count - 1] == 0) --distance_count;
  std::vector<std::uint8_t> lengths(literals.lengths.begin(),
                                    literals.lengths.begin() + literal_count);
  lengths.insert(lengths.end(), distances.lengths.begin(),
                 distances.lengths.begin() + distance_count);
  const std::vector<LengthSymbol> symbols = length_symbols(lengths);
  std::vector<std::uint32_t> freq(LENGTH_CODE_CODES, 0);
  for (const LengthSymbol& s : symbols) ++freq[s.symbol];
  const Code length_code = code_for(freq, MAX_LENGTH_CODE_BITS);
  int order_count = LENGTH_CODE_CODES;
  while (order_count > 4 && length_code.lengths[LENGTH_CODE_ORDER[order_count - 1]] == 0)
    --order_count;

  bits.put(static_cast<std::uint32_t>(literal_count - FIRST_LENGTH_CODE), 5);
  bits.put(static_cast<std::uint32_t>(distance_count - 1), 5);
  bits.put(static_cast<std::uint32_t>(order_count - 4), 4);
  for (int k = 0; k < order_count; ++k) bits.put(length_code.lengths[LENGTH_CODE_ORDER[k]], 3);
  for (const LengthSymbol& s : symbols) {
    length_code.put(bits, s.symbol);
    if (const int extra = repeat_bits(s.symbol); extra > 0) bits.put(s.extra, extra);
  }
}

// The distance codes of the two distances matched, found once.
struct DistanceCodes {
  int row_code;
  int of(std::size_t distance) const { return distance == 1 ? 0 : row_code; }
};

void put_block(BitWriter& bits, const std::vector<Piece>& pieces, std::size_t row) {
  const DistanceCodes distance_code{code_of(DISTANCE_BASE, row)};
  std::vector<std::uint32_t> literal_freq(LITERAL_LENGTH_CODES, 0),
      distance_freq(DISTANCE_CODES, 0);
  for (const Piece& p : pieces) {
    if (p.distance == 0) {
      ++literal_freq[p.length_or_byte];
    } else {
      ++literal_freq[FIRST_LENGTH_CODE + LENGTH_CODE[p.length_or_byte]];
      ++distance_freq[distance_code.of(p.distance)];
    }
  }
  literal_freq[END_OF_BLOCK] = 1;
  const Code literals = code_for(literal_freq, MAX_CODE_BITS);
  const Code distances = code_for(distance_freq, MAX_CODE_BITS);

  bits.put(1, 1);  // the last block
  bits.put(2, 2);  // dynamic codes
  put_header(bits, literals, distances);
  for (const Piece& p : pieces) {
    if (p.distance == 0) {
      literals.put(bits, p.length_or_byte);
      continue;
    }
    const std::size_t l = LENGTH_CODE[p.length_or_byte];
    const int d = distance_code.of(p.distance);
    literals.put(bits, FIRST_LENGTH_CODE + l, p.length_or_byte - LENGTH_BASE[l], LENGTH_EXTRA[l]);
    distances.put(bits, static_cast<std::size_t>(d), p.distance - DISTANCE_BASE[d],
                  DISTANCE_EXTRA[d]);
  }
  literals.put(bits, END_OF_BLOCK);
  bits.finish();
}

}  // namespace

std::vector<std::uint8_t> deflate_rows(int rows, std::size_t row_bytes, const RowBytes& row) {
  try {
    Parse parse(rows, row_bytes, row);
    parse.run();
    // Deflate, a 32 KiB window, no dictionary, the fastest level named.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    out.reserve(parse.pieces.size() + 1024);
    BitWriter bits(out);
    put_block(bits, parse.pieces, row_bytes);
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(parse.adler >> shift));
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pmdc
