// The data file reader over any bytes, line by line against a reference
// split written from the file's rules: a line ends at CR (one LF directly
// after it skipped) or at a lone LF, at most 255 characters are kept, the
// file ends at its physical end or at the first byte 26.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/data_file_input.h"
#include "formats/data_file.h"

namespace {

std::vector<std::string> reference_lines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
      if (line.size() < 255) line += text[i];
      ++i;
    }
    if (i < text.size()) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

// One scratch file for the whole fuzzing process.
const std::string& scratch_path() {
  static const std::string path = [] {
    char name[] = "/tmp/pmdc-fuzz-datafile.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "data_file_fuzz: %s (line %zu)\n", what, line + 1);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::FILE* f = std::fopen(scratch_path().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  const std::vector<std::string> expected = reference_lines(bytes);

  pmdc::DataFile file;
  if (!file.open(scratch_path())) fail("an existing file did not open", 0);
  if (!file.is_open()) fail("open file not reported open", 0);
  std::size_t n = 0;
  // Every line read consumes at least one byte, so more reads than bytes
  // mean the reader is stuck.
  while (!file.at_end()) {
    if (n >= expected.size()) fail("more lines than the file holds", n);
    const std::string line = file.read_line();
    if (line != expected[n]) {
      std::fprintf(stderr, "got \"%s\"\nwant \"%s\"\n", line.c_str(), expected[n].c_str());
      fail("line differs from the file's rules", n);
    }
    ++n;
  }
  if (n != expected.size()) fail("file reported at its end too early", n);
  file.close();
  if (file.is_open()) fail("closed file still reported open", n);
  return 0;
}
