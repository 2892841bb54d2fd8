// A zlib stream for pictures made of runs and repeated rows, such as the
// chart: each stretch is taken as a run of one byte (deflate's distance 1)
// or as the row above it (the distance of a row), whichever is longer, and
// everything is sent in one block with codes made for it. On the chart this
// is a few times faster than a general match finder's fastest setting, for
// a file a tenth larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pmdc {

// The zlib stream (RFC 1950, 1951) of rows rows of row_bytes each (a PNG's
// scanlines, filter byte included), which row(y, out) puts into out, in
// order from the top. Empty when memory runs out.
using RowBytes = std::function<void(int y, std::uint8_t* out)>;
std::vector<std::uint8_t> deflate_rows(int rows, std::size_t row_bytes, const RowBytes& row);

}  // namespace pmdc
