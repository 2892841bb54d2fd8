// The printer destinations: files and devices appended to, documents that
// replace a file whole, commands fed through a pipe, and every way a destination can fail without
// ending the run.
#include "host/printer/device_printer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

namespace fs = std::filesystem;

class PrinterDevice : public ::testing::Test {
 protected:
  // Since 7 is odd, every run of 256 bytes holds each value once, and i / 256 shifts the pattern
  // from one run to the next: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 modulo 256. A
  // lost, repeated or swapped block therefore changes the comparison.
  static std::vector<std::uint8_t> every_byte(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
  }

  // A file that cannot be opened reads as an empty vector, so a missing output fails the
  // comparison instead of stopping the test.
  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A stream of the printout's size, written in the pieces the dump uses.
  static std::optional<std::string> print_to(const std::string& destination,
                                             const std::vector<std::uint8_t>& bytes) {
    // Each call makes its own printer and drops it on return, so two calls with one destination
    // act as two separate runs.
    auto printer = make_printer(destination);
    // The last piece is usually short: 38828 bytes go out as 60 pieces of 640 and one of 428. An
    // empty vector makes no write at all, only the flush.
    for (std::size_t at = 0; at < bytes.size(); at += 640) {
      printer->write(std::span(bytes).subspan(at, std::min<std::size_t>(640, bytes.size() - at)));
    }
    printer->flush();
    // The result is the failure line, or nothing on success, which is why the tests expect false
    // from a printout that worked.
    if (const Status status = printer->status(); !status) return status.error();
    return std::nullopt;
  }

  testing::TempDir temp;
  // Depends on temp being declared, and so constructed, first.
  const fs::path dir{temp.path()};
};

TEST_F(PrinterDevice, file_is_created_at_the_first_byte_and_appended_to) {
  const fs::path file = dir / "out.prn";
  {
    auto unused = make_printer(file.string());
    unused->flush();
    EXPECT_TRUE(unused->status().ok());
  }
  EXPECT_FALSE(fs::exists(file)) << "a run that never prints must not touch the destination";

  const auto first = every_byte(38828);
  // Zero, line-end and 0x1A bytes would come back changed if the file were written or appended to
  // as text.
  const std::vector<std::uint8_t> second = {0x1A, 0x00, 0x0D, 0x0A, 0xFF};
  EXPECT_FALSE(print_to(file.string(), first));
  EXPECT_FALSE(print_to(file.string(), second));
  std::vector<std::uint8_t> both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(read(file), both);
}

// The printer is made, used and dropped inside the block, while the current directory is the
// temporary one, so the default file lands there and not where the tests were started.
TEST_F(PrinterDevice, unset_destination_is_lpt1_prn_in_the_current_directory) {
  std::optional<std::string> failure;
  {
    const testing::CurrentDirectory here(dir);
    failure = print_to("", {0x1B, 0x40});
  }
  EXPECT_FALSE(failure);
  EXPECT_EQ(read(dir / DEFAULT_PRINTER), (std::vector<std::uint8_t>{0x1B, 0x40}));
}

TEST_F(PrinterDevice, command_gets_every_byte_on_its_standard_input) {
  // Larger than a pipe holds, so the writer has to wait for the command.
  const auto bytes = every_byte(300000);
  // The space in the name makes the command depend on the shell honouring the single quotes around
  // the path.
  const fs::path file = dir / "from command";
  EXPECT_FALSE(print_to("|cat > '" + file.string() + "'", bytes));
  EXPECT_EQ(read(file), bytes);
}

TEST_F(PrinterDevice, character_device_takes_the_bytes) {
  EXPECT_FALSE(print_to("/dev/null", every_byte(38828)));
}

struct FailingDestination {
  const char* name;
  std::string destination;  // "DIR" is replaced by the test's directory
  std::string reason;       // a piece of the failure line
  // The default size fits into a Linux pipe of the usual 64 KiB even if nobody reads it; cases
  // that need the writer to block ask for 300000.
  std::size_t bytes = 38828;
};

void PrintTo(const FailingDestination& c, std::ostream* os) {
  *os << c.name;
}

// Combines the fixture with WithParamInterface and not with TestWithParam, which would bring in
// ::testing::Test as a base a second time.
class FailingPrinter : public PrinterDevice,
                       public ::testing::WithParamInterface<FailingDestination> {};

TEST_P(FailingPrinter, failure_names_the_destination_and_the_reason) {
  std::string destination = GetParam().destination;
  // Only the first "DIR" is replaced. Destinations without it, such as /dev/full, are used as they
  // stand.
  if (const auto at = destination.find("DIR"); at != std::string::npos) {
    destination.replace(at, 3, dir.string());
  }
  const auto failure = print_to(destination, every_byte(GetParam().bytes));
  ASSERT_TRUE(failure) << destination;
  // The message quotes a command without its leading bar, so "|true" has to appear as "true" in
  // quotes.
  const std::string shown = destination.front() == '|' ? destination.substr(1) : destination;
  EXPECT_NE(failure->find("\"" + shown + "\""), std::string::npos) << *failure;
  EXPECT_NE(failure->find(GetParam().reason), std::string::npos) << *failure;
  EXPECT_EQ(failure->find('\n'), std::string::npos) << *failure;
}

// A command that ignores its input must fail for the small stream, which the pipe may swallow
// unread, as well as for the big one. In the status cases, 127 is the shell's own code for a
// command it cannot find, and $$ makes the shell kill itself, so the printer sees a signal and not
// an exit status.
INSTANTIATE_TEST_SUITE_P(
    Destinations, FailingPrinter,
    ::testing::Values(FailingDestination{"missing_directory", "DIR/no/such/dir/lpt1.prn",
                                         "No such file or directory"},
                      FailingDestination{"full_device", "/dev/full", "No space left on device"},
                      FailingDestination{"a_directory", "DIR", "Is a directory"},
                      FailingDestination{"command_not_reading", "|true", "before reading all"},
                      FailingDestination{"command_not_reading_a_big_stream", "|true",
                                         "before reading all", 300000},
                      FailingDestination{"command_reading_part", "|head -c 100 > /dev/null",
                                         "before reading all", 300000},
                      FailingDestination{"command_failing", "|cat > /dev/null; exit 3",
                                         "exited with status 3"},
                      FailingDestination{"command_missing", "|pmdc-no-such-command-anywhere",
                                         "exited with status 127"},
                      FailingDestination{"command_killed", "|kill -9 $$", "signal 9"},
                      FailingDestination{"command_empty", "| ", "is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// The child gives up its group before its user, because after setuid it would no longer have the
// right to change the group. Its exit code tells the outcomes apart: 3 when the privileges could
// not be dropped, 1 when the failure is absent or has another reason, 0 for the expected one.
TEST_F(PrinterDevice, read_only_directory_fails_to_open) {
  // This replaces the whole mode, taking away write permission for everyone. Read and search for
  // others stay, so that the unprivileged child can still reach the directory and fails at
  // creating the file.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  const std::string destination = (dir / "lpt1.prn").string();
  // Root passes every permission check, so the printer runs in a child as an ordinary user.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        const auto failure = print_to(destination, every_byte(100));
        std::_Exit(failure && failure->find("Permission denied") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(PrinterDevice, after_a_failure_the_rest_is_dropped_and_the_first_reason_kept) {
  auto printer = make_printer("/dev/full");
  // The status is first looked at after the flush, so the test holds whether the full device shows
  // at one of these 64000 bytes or only at the end.
  for (int i = 0; i < 100; ++i) printer->write(every_byte(640));
  printer->flush();
  ASSERT_FALSE(printer->status().ok());
  const std::string first = printer->status().error();
  printer->write(every_byte(10000));
  printer->flush();
  EXPECT_EQ(printer->status().error(), first);
}

// The size limit is set in a child process because a lowered hard limit cannot be raised again by
// an ordinary user and would hamper the tests that follow. SIGXFSZ is ignored there, since its
// default action would kill the process before the failed write could be reported. The 20000-byte
// document crosses the limit of 10000.
TEST_F(PrinterDevice, a_document_replaces_a_file_whole_or_leaves_it_as_it_was) {
  const fs::path file = dir / "pages.pdf";
  const auto first = every_byte(20000), second = every_byte(30000);
  // The second document is the longer one and goes through a printer of its own, so appending
  // would leave 50000 bytes. After the loop the file holds the second, which the later check
  // relies on.
  for (const auto& document : {first, second}) {
    auto printer = make_printer(file.string());
    printer->write_document(document);
    printer->flush();
    EXPECT_TRUE(printer->status().ok());
    EXPECT_EQ(read(file), document) << "one document, never two glued together";
  }

  // A file size limit the next document crosses: the file stays as it was,
  // and the printer says so in one line.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 10000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto printer = make_printer(file.string());
        printer->write_document(every_byte(20000));
        printer->flush();
        const bool said = !printer->status().ok() &&
                          printer->status().error().find(
                              "File too large; the printout was dropped.") != std::string::npos;
        std::_Exit(said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Still the 30000 bytes from the loop: neither cut down to the limit nor mixed with the document
  // that failed.
  EXPECT_EQ(read(file), second);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "no temporary file left beside it";
}

TEST_F(PrinterDevice, a_fifo_takes_the_document_as_a_stream) {
  const fs::path fifo = dir / "printer.fifo";
  const fs::path out = dir / "received";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader has to exist before the printer opens the fifo, because opening one for writing
  // normally blocks until someone opens it for reading.
  const pid_t reader = ::fork();
  if (reader == 0) {
    const std::string copy = "cat '" + fifo.string() + "' > '" + out.string() + "'";
    // The child leaves here, so it never runs the rest of the test a second time.
    std::_Exit(std::system(copy.c_str()) == 0 ? 0 : 1);
  }
  const auto document = every_byte(100000);
  {
    // The printer lives in a block so that it is gone before the waitpid below. cat finishes only
    // when no writer holds the fifo open, and a printer still holding it would make that wait
    // endless.
    auto printer = make_printer(fifo.string());
    printer->write_document(document);
    printer->flush();
    EXPECT_TRUE(printer->status().ok());
  }
  int status = 0;
  // Waiting for the reader also makes sure that the copy is complete before it is compared.
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_EQ(read(out), document);
  // Replacing the destination through a rename, as could be done for a plain file, would have left
  // a regular file here.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The command may hand its input to a process it leaves running: what the
// pipe took and the command's exit status decide, and the bytes arrive.
TEST_F(PrinterDevice, a_command_that_hands_its_input_to_a_background_reader_delivers) {
  for (const std::size_t size : {std::size_t{38828}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    const fs::path out = dir / ("background-" + std::to_string(size) + ".prn");
    // A shell without job control gives a background command /dev/null as its input, so the pipe
    // is first copied to descriptor 3. The sleep lets the shell exit before the reading starts;
    // with 300000 bytes the printer then still has data to write after the command itself has
    // ended.
    const std::string command = "|exec 3<&0; (sleep 0.1; cat <&3 > '" + out.string() + "') &";
    const auto bytes = every_byte(size);
    EXPECT_EQ(print_to(command, bytes), std::nullopt);
    // The reader finishes after the printer has; one generous bound.
    for (int tries = 0; tries < 1000 && (!fs::exists(out) || fs::file_size(out) < size); ++tries) {
      ::usleep(10000);
    }
    ::usleep(50000);
    EXPECT_EQ(read(out), bytes);
  }
}

TEST_F(PrinterDevice, abandoned_printout_is_the_failure_and_touches_nothing) {
  const fs::path file = dir / "never.pdf";
  auto printer = make_printer(file.string());
  // Abandoning comes before any bytes are handed over; the document that follows must be dropped,
  // and the given text is appended to the quoted destination as the failure line.
  printer->abandon("could not be printed as a PDF: cannot load cairo (missing).");
  printer->write_document(every_byte(100));
  printer->flush();
  ASSERT_FALSE(printer->status().ok());
  EXPECT_EQ(printer->status().error(),
            "Printer \"" + file.string() +
                "\" could not be printed as a PDF: cannot load cairo (missing).");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(PrinterDevice, command_gets_a_whole_document_and_its_exit_is_seen) {
  const fs::path out = dir / "piped.pdf";
  const auto document = every_byte(300000);  // more than a pipe holds
  auto printer = make_printer("|cat > '" + out.string() + "'");
  printer->write_document(document);
  printer->flush();
  EXPECT_TRUE(printer->status().ok());
  EXPECT_EQ(read(out), document);

  // This command ends without reading, so the large document cannot be delivered. Only the word
  // "exited" is checked, which leaves open how the rest of the line is worded.
  auto failing = make_printer("|exit 1");
  failing->write_document(document);
  failing->flush();
  ASSERT_FALSE(failing->status().ok());
  EXPECT_NE(failing->status().error().find("exited"), std::string::npos)
      << failing->status().error();
}

TEST_F(PrinterDevice, delivery_names_the_destination_and_the_bytes_that_went_out) {
  const auto bytes = every_byte(38828);
  const fs::path file = dir / "out.prn";
  struct Case {
    const char* name;
    std::string destination;
    // What delivery() must return after the flush; nothing for a destination that failed, even
    // though bytes were written to the printer.
    std::optional<std::string> delivery;
  };
  const Case cases[] = {
      {"a file", file.string(), "38828 bytes to " + file.string()},
      {"a command", "|cat >/dev/null",
       std::string("38828 bytes to the command \"cat >/dev/null\"")},
      {"a failing device", "/dev/full", std::nullopt},
  };
  for (const Case& c : cases) {
    auto printer = make_printer(c.destination);
    EXPECT_EQ(printer->delivery(), std::nullopt) << c.name << ": nothing sent yet";
    printer->write(bytes);
    printer->flush();
    EXPECT_EQ(printer->delivery(), c.delivery) << c.name;
  }
}

// The captured output is read straight after flush(), so the test relies on flush() having waited
// for the command to end. CaptureStdout redirects the descriptor itself, which child processes
// inherit, and so it sees the command's output too.
TEST_F(PrinterDevice, a_command_s_own_output_is_collected_when_asked) {
  const fs::path file = dir / "got";
  const std::string command = "|cat > '" + file.string() + "'; echo request-id-42; echo warn >&2";
  // Collected: nothing of it reaches our standard output.
  ::testing::internal::CaptureStdout();
  auto collecting = make_printer(command, true);
  collecting->write(every_byte(1000));
  collecting->flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(collecting->command_output(), "request-id-42\nwarn\n");
  // Has to be checked before the second run, whose "cat >" truncates the same file and leaves 10
  // bytes.
  EXPECT_EQ(read(file), every_byte(1000)) << "the printout still goes to the command";
  // Not collected, as on a pipe: the command writes where we write.
  ::testing::internal::CaptureStdout();
  auto plain = make_printer(command);
  plain->write(every_byte(10));
  plain->flush();
  // "warn" is absent because it goes to standard error, which is not captured here; the collecting
  // printer above gathers both streams.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "request-id-42\n");
  EXPECT_EQ(plain->command_output(), "");
}

}  // namespace
}  // namespace pmdc
