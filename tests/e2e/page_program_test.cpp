// P with a PDF or PNG printout in the running program: the page rendered
// back by an independent reader against the screenshot and the bit image,
// the settings, the document's title and date, and every failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/page_check.h"
#include "tests/support/program_launch.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace pmdc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOutcome;
using testing::read_file;
using testing::RgbImage;
using testing::ScratchDirectory;

// Each test starts the program in a scratch directory, types P or another key, and examines what
// was left there. Pages are turned back into pixels and held against a picture obtained
// separately, from a screenshot or a bit image of the same motor; document properties are read
// with pdfinfo. The remaining tests cover settings and failures through exit codes and exact
// output lines, where 2 means a refused setting and 1 a failed printout. Relative file names tie
// the runs of one test together through their shared directory.
const std::string DEMO = testing::source_path("examples/demo.dat");
constexpr double MM = 72 / 25.4;  // points
// About 42.5 points, taken off on both sides of the page.
constexpr double MARGIN_PT = 15 * MM;
// Where poppler draws every image pixel as a block, without smoothing.
constexpr double RENDER_DPI = 600;

// The name doubles as the value given to PMDC_PAPER, so it must be one the program accepts.
struct Paper {
  const char* name;
  double width_mm, height_mm;
};
// In points this is 595.276 by 841.89; letter comes to exactly 612 by 792.
constexpr Paper A4{"a4", 210, 297};
constexpr Paper LETTER{"letter", 215.9, 279.4};

// Standard error goes with standard output, in order: some cases read what
// the dynamic loader says there.
ProgramOutcome run(const ScratchDirectory& dir, const std::map<std::string, std::string>& env,
                   const std::string& key = "P", std::vector<std::string> args = {DEMO}) {
  // With an empty args list the program gets no data file, and the motor's values must then come
  // first in key, ahead of the command letter.
  testing::ProgramRequest run;
  run.args = std::move(args);
  run.input = key;
  run.env = env;
  run.cwd = dir.path();
  run.merge_err = true;
  return testing::run_program(run);
}

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
  const std::string text = read_file(path);
  return {text.begin(), text.end()};
}

// The picture expected on the page: the screenshot's colours on paper, or
// the dots of the bit image the same motor prints.
RgbImage expected_picture(const ScratchDirectory& dir, bool mono) {
  // The colour branch reads chart.png, so a run with PMDC_SCREENSHOT set to that name must have
  // gone before in the same directory. The mono branch makes its own reference with a second run.
  // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded with
  // EXPECT and an empty image returned, which the caller stops on by its width.
  if (!mono) {
    const auto shot = testing::read_png(dir.path("chart.png"));
    EXPECT_TRUE(shot) << "no screenshot";
    return shot ? testing::screen_on_paper(*shot) : RgbImage{};
  }
  const ProgramOutcome escp = run(dir, {{"PMDC_PRINTER", "dump.prn"}});
  EXPECT_EQ(escp.code, 0) << escp.out;
  const auto dots = testing::dots_of(bytes_of(dir.path("dump.prn")));
  EXPECT_TRUE(dots) << (dots ? "" : dots.error());
  return dots ? *dots : RgbImage{};
}

// The picture fills the width between the margins, 4:3, centred on the page.
void expect_layout(const testing::Comparison& c, double dpi, double width_pt, double height_pt,
                   double band_top) {
  // Pixels to points: 0.12 at 600 dpi. On A4 the picture should be 595.28 - 2 * 42.52 = 510.24
  // points wide, which is about 6.64 rendered pixels for each of the 640 across.
  const double to_pt = 72 / dpi;
  EXPECT_NEAR(c.scale_x / c.scale_y, 1.0, 0.005) << "pixels are not square";
  const double left = c.left * to_pt, width = 640 * c.scale_x * to_pt;
  // The rendered image may begin below the top of the page; band_top adds those rows back so that
  // the distance is measured from the paper's edge.
  const double top = (band_top + c.top) * to_pt, height = 480 * c.scale_y * to_pt;
  // One point of slack is about 8 pixels at 600 dpi and 4 at 300, enough for rounding to whole
  // pixels.
  EXPECT_NEAR(width, width_pt - 2 * MARGIN_PT, 1.0);
  // The right-hand side is the space left over beyond the picture, so equal values mean equal
  // margins.
  EXPECT_NEAR(left, width_pt - left - width, 1.0) << "not centred across";
  EXPECT_NEAR(top, height_pt - top - height, 1.0) << "not centred down";
}

struct PageCase {
  const char* name;
  const char* extension;  // the destination's, which picks the format
  bool mono;
  Paper paper;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class PagePrintout : public ::testing::TestWithParam<PageCase> {};

TEST_P(PagePrintout, page_read_back_shows_the_screen_in_print_colours) {
  const PageCase& c = GetParam();
  ScratchDirectory dir;
  const std::string page = std::string("page.") + c.extension;
  // One run writes both the page and the screenshot, so the two show the same chart.
  const ProgramOutcome outcome = run(dir, {{"PMDC_PRINTER", page},
                                           {"PMDC_SCREENSHOT", "chart.png"},
                                           {"PMDC_PAPER", c.paper.name},
                                           {"PMDC_PRINT_COLOR", c.mono ? "mono" : "color"}});
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  const RgbImage expected = expected_picture(dir, c.mono);
  // Ends the test here when expected_picture had no reference to give.
  ASSERT_GT(expected.width, 0);
  const double width_pt = c.paper.width_mm * MM, height_pt = c.paper.height_mm * MM;

  testing::Comparison compared;
  // A PDF has no pixels of its own and must be rendered first, with its page size checked in
  // points; a PNG is decoded as it stands, with its size checked in pixels.
  if (std::string(c.extension) == "pdf") {
    const auto rendered = testing::render_pdf(dir.path(page), RENDER_DPI);
    ASSERT_TRUE(rendered) << (rendered ? "" : rendered.error());
    EXPECT_NEAR(rendered->page_width_pt, width_pt, 0.01);
    EXPECT_NEAR(rendered->page_height_pt, height_pt, 0.01);
    compared = testing::compare_page(rendered->image, expected);
    expect_layout(compared, RENDER_DPI, width_pt, height_pt, rendered->band_top);
  } else {
    const auto header = testing::png_header(dir.path(page));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->color_type, 3) << "not indexed colour";
    // The page is 300 dpi rounded to whole pixels: A4 is 2480.3 by 3507.9, so 2480 by 3508, and
    // letter is exactly 2550 by 3300.
    EXPECT_EQ(header->width, std::lround(c.paper.width_mm / 25.4 * 300));
    EXPECT_EQ(header->height, std::lround(c.paper.height_mm / 25.4 * 300));
    // PNG stores its resolution in whole pixels per metre: 300 / 0.0254 = 11811.02, kept as 11811.
    EXPECT_EQ(header->pixels_per_metre, std::lround(300 / 0.0254));
    const auto decoded = testing::read_png(dir.path(page));
    ASSERT_TRUE(decoded);
    compared = testing::compare_page(*decoded, expected);
    expect_layout(compared, 300, width_pt, height_pt, 0);
  }
  ASSERT_TRUE(compared.found) << "no ink on the page";
  // No tolerance: the colours are flat and the render resolution avoids smoothing, so a single
  // wrong pixel is a real difference.
  EXPECT_EQ(compared.differing, 0) << compared.first_difference;
}

// Not the full product of the choices, but each format appears in both colour modes and on both
// papers. The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PagePrintout,
                         ::testing::Values(PageCase{"pdf_colour_a4", "pdf", false, A4},
                                           PageCase{"pdf_mono_a4", "pdf", true, A4},
                                           PageCase{"pdf_colour_letter", "pdf", false, LETTER},
                                           PageCase{"png_colour_a4", "png", false, A4},
                                           PageCase{"png_mono_letter", "png", true, LETTER}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives an empty string when the field is absent or pdfinfo cannot be run, so callers compare with
// a definite value and a failed lookup shows up as a mismatch.
std::string pdf_info(const fs::path& pdf, const std::string& field) {
  std::FILE* pipe = ::popen(("pdfinfo -isodates '" + pdf.string() + "'").c_str(), "r");
  std::string out;
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    const std::string text = line;
    // Searching from position 0 is a test for a prefix, and the colon completes the name, so
    // "Pages" does not match the "Page size:" line.
    if (text.rfind(field + ":", 0) != 0) continue;
    // Starts after the colon and skips the padding: "Pages:          1" gives "1".
    out = text.substr(text.find_first_not_of(' ', field.size() + 1));
    if (!out.empty() && out.back() == '\n') out.pop_back();
  }
  if (pipe) ::pclose(pipe);
  return out;
}

// Fixed width with the largest unit first, so comparing two of these strings as text also compares
// the times.
std::string utc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

TEST(PageDocument, same_motor_gives_the_same_bytes_under_source_date_epoch) {
  ScratchDirectory dir;
  for (const char* format : {"pdf", "png"}) {
    const std::map<std::string, std::string> env = {{"PMDC_PRINT_FORMAT", format},
                                                    {"SOURCE_DATE_EPOCH", "1700000000"}};
    auto first = env, second = env;
    // The two names differ on purpose: a document that carried its own file name would fail the
    // comparison.
    first["PMDC_PRINTER"] = std::string("first.") + format;
    second["PMDC_PRINTER"] = std::string("second.") + format;
    ASSERT_EQ(run(dir, first).code, 0);
    ASSERT_EQ(run(dir, second).code, 0);
    const std::string bytes = read_file(dir.path(first["PMDC_PRINTER"]));
    // Equal bytes prove nothing if both files are empty or mere stubs, hence the lower bound.
    EXPECT_GT(bytes.size(), 1000u) << format;
    EXPECT_EQ(bytes, read_file(dir.path(second["PMDC_PRINTER"]))) << format;
  }
  // The PNG pass wrote first.png, so first.pdf is still the one from the earlier pass.
  EXPECT_EQ(pdf_info(dir.path("first.pdf"), "CreationDate"), utc(1700000000));
}

TEST(PageDocument, date_is_the_time_of_the_run_and_title_the_data_file) {
  ScratchDirectory dir;
  // The clock is read on both sides of the run, and the date may equal either end because it is in
  // whole seconds.
  const std::time_t before = std::time(nullptr);
  // Package builds set SOURCE_DATE_EPOCH for every test; empty is unset.
  ASSERT_EQ(run(dir, {{"PMDC_PRINTER", "chart.pdf"}, {"SOURCE_DATE_EPOCH", ""}}).code, 0);
  const std::time_t after = std::time(nullptr);
  const std::string date = pdf_info(dir.path("chart.pdf"), "CreationDate");
  EXPECT_TRUE(date >= utc(before) && date <= utc(after)) << date;
  EXPECT_EQ(pdf_info(dir.path("chart.pdf"), "Title"), DEMO);

  // No data file here: five typed answers describe the motor, then P prints it. The title has no
  // file to name and falls back to the program's own.
  ASSERT_EQ(run(dir, {{"PMDC_PRINTER", "typed.pdf"}}, "12\n5\n2\n0.5\n2\nP", {}).code, 0);
  EXPECT_EQ(pdf_info(dir.path("typed.pdf"), "Title"), "pmdc");
}

TEST(PageDocument, format_setting_wins_over_the_name_and_reaches_a_command) {
  ScratchDirectory dir;
  ASSERT_EQ(run(dir, {{"PMDC_PRINTER", "named.pdf"}, {"PMDC_PRINT_FORMAT", "escp"}}).code, 0);
  // The size of this motor's bit image. The default printer's file is held to the same number
  // further down, so a change to the demo data or the bit image alters both.
  EXPECT_EQ(read_file(dir.path("named.pdf")).size(), 38828u);
  ASSERT_EQ(run(dir, {{"PMDC_PRINTER", "upper.PNG"}}).code, 0);
  // The PNG signature, from an upper-case extension: the case of the name does not matter.
  EXPECT_EQ(read_file(dir.path("upper.PNG")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  // A leading bar makes the destination a command. The format comes from the setting, which is
  // accepted in capitals too.
  const ProgramOutcome piped =
      run(dir, {{"PMDC_PRINTER", "|cat > piped.out"}, {"PMDC_PRINT_FORMAT", "PDF"}});
  ASSERT_EQ(piped.code, 0) << piped.out;
  EXPECT_EQ(read_file(dir.path("piped.out")).substr(0, 5), "%PDF-");
  EXPECT_EQ(pdf_info(dir.path("piped.out"), "Pages"), "1");
}

// Printouts to one file, two runs at a time, one of each second pair
// failing part way on a file size limit: the file always holds one whole
// document, never two glued together, and a failing printout never takes
// away the one another run has made.
TEST(PageDocument, printouts_to_one_file_replace_it_whole) {
  ScratchDirectory dir;
  const std::map<std::string, std::string> env = {{"PMDC_PRINTER", "out.pdf"},
                                                  {"SOURCE_DATE_EPOCH", "0"}};
  ASSERT_EQ(run(dir, env).code, 0);
  // The fixed date makes each complete printout identical, so this one copy can judge the file
  // after all the later pairs.
  const std::string one = read_file(dir.path("out.pdf"));
  ASSERT_EQ(pdf_info(dir.path("out.pdf"), "Pages"), "1");
  // How two runs interleave is up to the scheduler, so many pairs are needed to meet the bad
  // orders.
  constexpr int PAIRS = 100;
  for (int pair = 0; pair < PAIRS; ++pair) {
    SCOPED_TRACE(pair);
    testing::Launch good;
    good.args = {DEMO};
    good.env = env;
    testing::Launch second = good;
    const bool failing = pair % 2 == 1;
    // Half a document's size makes the write fail part way, not at the start. This applies to odd
    // pairs, so 50 of the 100 have a failing run.
    if (failing) second.file_limit = one.size() / 2;
    testing::ProgramRun a(dir.path(), good);
    testing::ProgramRun b(dir.path(), second);
    // Both programs exist before either gets its key, which gives the printouts the chance to
    // overlap.
    a.type("P");
    b.type("P");
    EXPECT_EQ(a.finish().code, 0);
    EXPECT_EQ(b.finish().code, failing ? 1 : 0);
    // Compared after both have finished, in whichever order; the assertion stops at the first bad
    // pair and the trace tells which.
    ASSERT_EQ(read_file(dir.path("out.pdf")), one);
  }
}

TEST(PageDocument, paper_follows_the_locale_when_not_set) {
  ScratchDirectory dir;
  // The locale is built in the scratch directory, so the test does not depend on which ones the
  // system has installed. Without the source or a working localedef there is nothing to check, and
  // the test is skipped.
  if (!fs::exists("/usr/share/i18n/locales/en_US") ||
      std::system(("localedef -i en_US -f UTF-8 '" + dir.path("en_US.UTF-8") + "' >/dev/null 2>&1")
                      .c_str()) != 0) {
    GTEST_SKIP() << "no en_US locale source to build";
  }
  // LOCPATH points the C library at the new locale. LC_ALL is emptied because it would otherwise
  // override LC_PAPER.
  std::map<std::string, std::string> letter = {{"LOCPATH", dir.path()},
                                               {"LC_ALL", ""},
                                               {"LC_PAPER", "en_US.UTF-8"},
                                               {"PMDC_PRINTER", "locale.pdf"}};
#ifdef PMDC_SANITIZED
  // The C library keeps the LOCPATH search list it builds and never frees it.
  letter["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
  ASSERT_EQ(run(dir, letter).code, 0);
  EXPECT_EQ(pdf_info(dir.path("locale.pdf"), "Page size"), "612 x 792 pts (letter)");
  // The same locale with PMDC_PAPER set: the explicit setting must win over it.
  auto overridden = letter;
  overridden["PMDC_PAPER"] = "A4";
  overridden["PMDC_PRINTER"] = "set.pdf";
  ASSERT_EQ(run(dir, overridden).code, 0);
  EXPECT_EQ(pdf_info(dir.path("set.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
  auto plain = letter;
  // The C locale's paper is A4, so this shows that the letter size above came from LC_PAPER and
  // not from a default.
  plain["LC_PAPER"] = "C";
  plain["PMDC_PRINTER"] = "c.pdf";
  ASSERT_EQ(run(dir, plain).code, 0);
  EXPECT_EQ(pdf_info(dir.path("c.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
}

TEST(PageSettings, unknown_values_are_refused_before_anything_is_asked) {
  struct Case {
    const char* name;
    const char* value;
    const char* line;
  };
  // The a5 value ends in an escape character and the message shows a question mark in its place,
  // so control characters from a setting do not reach the terminal.
  const Case cases[] = {
      {"PMDC_PRINT_FORMAT", "ps",
       "pmdc: PMDC_PRINT_FORMAT \"ps\" is not known; use escp, pdf or png."},
      {"PMDC_PRINT_COLOR", "grey",
       "pmdc: PMDC_PRINT_COLOR \"grey\" is not known; use color or mono."},
      {"PMDC_PAPER", "a5\x1b", "pmdc: PMDC_PAPER \"a5?\" is not known; use a4 or letter."},
      {"SOURCE_DATE_EPOCH", "soon",
       "pmdc: SOURCE_DATE_EPOCH \"soon\" is not known; use whole seconds since 1970."},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    // The printer is a PDF so that the bad date matters; an escape printout would ignore it, as
    // the last run shows.
    const ProgramOutcome outcome = run(dir, {{c.name, c.value}, {"PMDC_PRINTER", "out.pdf"}});
    EXPECT_EQ(outcome.code, 2) << c.name;
    // The whole output is compared, not the last line, so a prompt or banner before the refusal
    // would fail.
    EXPECT_EQ(outcome.out, std::string(c.line) + "\n") << c.name;
    EXPECT_TRUE(dir.entries().empty()) << c.name;
  }
  // Only a PDF has a date: other printouts do not care what it says.
  ScratchDirectory dir;
  const ProgramOutcome escp = run(dir, {{"SOURCE_DATE_EPOCH", "soon"}});
  EXPECT_EQ(escp.code, 0) << escp.out;
  EXPECT_EQ(read_file(dir.path("lpt1.prn")).size(), 38828u);
}

TEST(PageDocument, failing_destination_gives_one_line_and_leaves_no_half_document) {
  struct Case {
    const char* destination;
    const char* line;
  };
  // One failure for each stage: opening the file, writing to it, and the exit of a command. The
  // last two destinations have no extension, so the loop below names the format.
  const Case cases[] = {
      {"no/dir/chart.pdf",
       "\aPrinter \"no/dir/chart.pdf\" could not be opened: No such file or directory."},
      {"/dev/full",
       "\aPrinter \"/dev/full\" could not be written: No space left on device; the rest of the "
       "printout was dropped."},
      {"|exit 1", "\aPrinter command \"exit 1\" exited with status 1."},
  };
  for (const Case& c : cases) {
    for (const char* format : {"pdf", "png"}) {
      ScratchDirectory dir;
      const ProgramOutcome outcome =
          run(dir, {{"PMDC_PRINTER", c.destination}, {"PMDC_PRINT_FORMAT", format}});
      EXPECT_EQ(outcome.code, 1) << c.destination << " " << format;
      EXPECT_EQ(testing::last_line(outcome.out), c.line) << c.destination << " " << format;
    }
  }
}

TEST(PageDocument, document_too_large_for_the_file_leaves_it_as_it_was) {
  ScratchDirectory dir;
  // Stands for an earlier file that a failed printout must not touch.
  const std::string earlier(4000, 'x');
  std::ofstream(dir.path("limited.pdf"), std::ios::binary) << earlier;
  // A file size limit of 8 KiB: the document cannot fit after what is there.
  const std::string script =
      "trap '' XFSZ; ulimit -f 16; exec '" + testing::program_path() + "' '" + DEMO + "'";
  // The shell is there to set the limit, counted in blocks of 512 bytes. An ignored signal stays
  // ignored across exec, so exceeding the limit comes back to the program as a write error instead
  // of killing it. Because exec replaces the shell, the typed key and the exit status belong to
  // the program itself.
  testing::ProgramRequest run;
  run.program = "/bin/sh";
  run.args = {"-c", script};
  run.input = "P";
  run.env = {{"PMDC_PRINTER", "limited.pdf"}};
  run.cwd = dir.path();
  run.merge_err = true;
  const ProgramOutcome outcome = testing::run_program(run);
  EXPECT_EQ(outcome.code, 1) << outcome.out;
  EXPECT_EQ(testing::last_line(outcome.out),
            "\aPrinter \"limited.pdf\" could not be written: File too large; the printout was "
            "dropped.");
  // Compares content, since an unchanged length would not show overwritten bytes.
  EXPECT_EQ(read_file(dir.path("limited.pdf")), earlier);
}

TEST(PageDocument, cairo_is_mapped_only_when_a_pdf_is_printed) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string key;
    bool maps_cairo;
  };
  // The fourth case has the PDF printer set but never prints, which tells loading on use from
  // loading when the settings are read.
  const Case cases[] = {
      {"no printout", {}, "X", false},
      {"bit image", {}, "P", false},
      {"png page", {{"PMDC_PRINTER", "page.png"}}, "P", false},
      {"pdf page, not printed", {{"PMDC_PRINTER", "page.pdf"}}, "X", false},
      {"pdf page", {{"PMDC_PRINTER", "page.pdf"}}, "P", true},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    auto env = c.env;
    // The loader reports each file it handles on standard error, which run merges into the output
    // searched below.
    env["LD_DEBUG"] = "files";
    const ProgramOutcome outcome = run(dir, env, c.key);
    EXPECT_EQ(outcome.code, 0) << c.name;
    EXPECT_EQ(outcome.out.find("file=libcairo.so.2") != std::string::npos, c.maps_cairo) << c.name;
  }
}

#ifndef PMDC_SANITIZED
TEST(PageDocument, missing_cairo_fails_the_printout_with_one_line) {
  ScratchDirectory dir;
  // The preloaded library answers dlopen for cairo with null and supplies the dlerror text
  // expected in the brackets, so the result is the same on a machine that has cairo.
  const ProgramOutcome outcome =
      run(dir, {{"PMDC_PRINTER", "chart.pdf"}, {"LD_PRELOAD", PMDC_NO_CAIRO}});
  EXPECT_EQ(outcome.code, 1) << outcome.out;
  EXPECT_EQ(testing::last_line(outcome.out),
            "\aPrinter \"chart.pdf\" could not be printed as a PDF: cannot load cairo "
            "(libcairo.so.2: cannot open shared object file: No such file or directory).");
  // The failure must come before the destination is created, or be cleaned up after, so that no
  // empty chart.pdf remains.
  EXPECT_FALSE(fs::exists(dir.path("chart.pdf")));
}
#endif

}  // namespace
}  // namespace pmdc
