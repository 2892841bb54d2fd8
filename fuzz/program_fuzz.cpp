// The whole program in-process: the input becomes the data file and the
// console's answers (the command key and the save prompt's name included).
// Every run must end with exit code 0 or 1 after a bounded number of reads,
// print either nothing or one whole printout, and write no file but the one
// a save names.
//
// Input: byte 0 flags (bit 0: no data file argument; bit 1: a second,
// ignored argument; bit 2: name a file that does not exist), bytes 1-2 the
// data file's length (little-endian), then the data file, then the console.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/machine.h"
#include "app/main_sequence.h"
#include "fuzz/byte_reader.h"
#include "host/printer/printer.h"
#include "host/screen/display.h"
#include "host/screen/key_source.h"
#include "pc/bgi/bgi.h"
#include "pc/vga/adapter.h"
#include "tests/support/memory_printer.h"
#include "tests/support/scripted_console.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "program_fuzz: %s\n", what);
  std::abort();
}

// Forwards to the scripted console and stops a run that keeps reading after
// its input has ended.
class BoundedConsole final : public pmdc::Console {
 public:
  explicit BoundedConsole(std::string input) : inner_(std::move(input)) {}
  void write(std::string_view text) override { inner_.write(text); }
  void clear_screen() override { inner_.clear_screen(); }
  void goto_xy(int column, int row) override { inner_.goto_xy(column, row); }
  void text_color(int fg, int bg) override { inner_.text_color(fg, bg); }
  std::optional<std::string> read_line() override {
    auto line = inner_.read_line();
    if (!line) count_end();
    return line;
  }
  pmdc::KeyRead read_key(int timeout_ms) override {
    const auto key = inner_.read_key(timeout_ms);
    if (key.kind != pmdc::KeyRead::Kind::key) count_end();
    return key;
  }
  bool is_terminal() const override { return false; }

 private:
  // Each stage may notice the end once; a few more reads than there are
  // stages mean a loop that waits for input that will never come.
  void count_end() {
    if (++ends_ > 8) fail("reads go on after the console input ended");
  }
  pmdc::ScriptedConsole inner_;
  int ends_ = 0;
};

std::set<std::string> directory_entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

long file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A scratch directory of this process.
const std::string& scratch_dir() {
  static const std::string dir = [] {
    char name[] = "/tmp/pmdc-fuzz-program.XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return dir;
}

// The run saves where it stands, so it stands in the scratch directory;
// the fuzzer itself keeps its own working directory for its corpus.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) {
    if (!getcwd(previous_, sizeof previous_) || chdir(dir.c_str()) != 0) std::abort();
  }
  ~InDirectory() {
    if (chdir(previous_) != 0) std::abort();
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  char previous_[4096] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = scratch_dir();
  pmdc::fuzz::ByteReader in(data, size);
  const std::uint8_t flags = in.byte();
  const std::string data_file = in.text(in.word());
  std::string console_input = in.rest();
  // Names typed at the save prompt stay inside the scratch directory.
  for (char& c : console_input) {
    if (c == '/' || c == '\0') c = '_';
  }

  const std::string data_path = dir + "/motor.dat";
  {
    std::FILE* f = std::fopen(data_path.c_str(), "wb");
    if (!f) std::abort();
    if (!data_file.empty()) std::fwrite(data_file.data(), 1, data_file.size(), f);
    std::fclose(f);
  }
  std::vector<std::string> args;
  if (!(flags & 1)) args.push_back((flags & 4) ? dir + "/missing.dat" : data_path);
  if (flags & 2) args.push_back("ignored.dat");

  BoundedConsole console(console_input);
  pmdc::vga::Adapter adapter;
  pmdc::NullDisplay display;
  pmdc::ConsoleAndWindowKeys keys(console, display);
  pmdc::Bgi bgi(adapter);
  pmdc::MemoryPrinter printer;
  pmdc::Machine machine{console, adapter, bgi, display, keys, printer};
  pmdc::Settings settings;
  settings.display = "none";
  int code = 0;
  {
    const InDirectory in_scratch(dir);
    code = pmdc::run_pmdc(machine, args, settings);
  }

  if (code != 0 && code != 1) fail("exit code other than 0 and 1");
  const auto& out = printer.bytes();
  if (!out.empty()) {
    if (code != 0) fail("printed, then exit code 1");
    if (out.size() != 38828) fail("a printout that is not 38,828 bytes");
    const std::uint8_t head[] = {0x1B, 0x40, 0x1B, 0x33, 0x18};
    const std::uint8_t tail[] = {0x1B, 0x32, 0x0C};
    for (int i = 0; i < 5; ++i) {
      if (out[i] != head[i]) fail("printout does not start with reset and spacing");
    }
    for (int i = 0; i < 3; ++i) {
      if (out[out.size() - 3 + i] != tail[i]) fail("printout does not end with a form feed");
    }
  }

  // Only a save writes a file: one, of five 25-byte lines, and only on a
  // run that ends with 0 (a save that fails stops with 1 and leaves none).
  std::set<std::string> entries = directory_entries(dir);
  const bool data_file_replaced =
      file_size(data_path) != static_cast<long>(data_file.size()) && file_size(data_path) == 125;
  entries.erase("motor.dat");
  const std::size_t saved = entries.size() + (data_file_replaced ? 1 : 0);
  if (saved > 1) fail("more than one file written");
  if (saved == 1 && code != 0) fail("a file written, then exit code 1");
  if (saved == 1 && !out.empty()) fail("both printed and saved");
  for (const auto& name : entries) {
    const std::string path = std::string(dir).append("/").append(name);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail("a directory created");
    // A name ending in .toml is saved as a motor description, of its own size.
    const bool description =
        name.size() > 5 && (name.ends_with(".toml") || name.ends_with(".TOML"));
    if (description ? file_size(path) <= 0 : file_size(path) != 125) {
      fail("a saved file that is not a data file of 125 bytes or a description");
    }
    unlink(path.c_str());
  }
  return 0;
}
