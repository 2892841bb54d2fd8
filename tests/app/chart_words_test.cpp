// The words under a picture of cells: every parameter and envelope value
// with its unit, in lines that fit the width asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/chart_words.h"

namespace {

// Six significant digits, the precision the converted values are expected in: 48.5 In*Oz becomes
// "342.485" mN*m and 0.0212 HP becomes "15.8088" W.
std::string g6(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The fields are assigned directly and no solver runs, so the expected texts depend on the wording
// and rounding alone. MAXEFF is a fraction: 0.5386 has to come out as 53.86 %.
pmdc::MotorState hand_made_motor() {
  pmdc::MotorState m;
  m.VS = 12.5, m.KE = 5.25, m.KT = 7.1001, m.FS = 2.125, m.FD = 0.375, m.RC = 1.75;
  m.MINRPM = 2216.5, m.MAXRPM = 2380.95, m.MINAMPS = 0.4596, m.MAXAMPS = 7.14286;
  m.MAXINOZ = 48.5, m.AMPHP = 3.25, m.MAXHP = 0.0212, m.AMPEFF = 1.625, m.MAXEFF = 0.5386;
  return m;
}

// The newline after each line matters to the searches: a value that wrapped away from its unit
// would no longer match as one piece.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + '\n';
  return all;
}

TEST(ChartWords, every_value_shows_with_its_unit) {
  const pmdc::MotorState m = hand_made_motor();
  const std::string all = joined(pmdc::chart_text_lines(m));
  // One inch-ounce is 7.06155181422604375 mN*m; one horsepower 745.7 W here.
  const std::string expected[] = {
      "VS 12.5 V",
      "KE 5.25 V/KRPM",
      "KT 7.1001 In*Oz/A",
      "FS 2.125 In*Oz",
      "FD 0.375 In*Oz/KRPM",
      "RC 1.75 Ohms",
      "No load: 2216.5 RPM at 0.4596 A",
      "Zero current: 2380.95 RPM",
      "Stall: 7.14286 A, 48.5 In*Oz = " + g6(48.5 * 7.06155181422604375) + " mN*m",
      "Max power: 0.0212 HP = " + g6(0.0212 * 745.7) + " W at 3.25 A",
      "Max efficiency: 53.86 % at 1.625 A",
  };
  // Looks for the item anywhere in the text, so the order and the line breaks between items are
  // left to the next test.
  for (const std::string& item : expected) EXPECT_NE(all.find(item), std::string::npos) << item;
}

TEST(ChartWords, lines_fit_the_width_and_parameters_come_first) {
  const pmdc::MotorState m = hand_made_motor();
  for (const std::size_t width : {std::size_t{50}, std::size_t{80}, std::size_t{200}}) {
    const auto lines = pmdc::chart_text_lines(m, width);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LE(line.size(), width) << line;
    // rfind with position 0 is a starts-with check: VS opens the first line.
    EXPECT_EQ(lines.front().rfind("VS ", 0), 0u) << width;
    EXPECT_NE(lines.back().find("Max efficiency"), std::string::npos) << width;
  }
  // The same text needs more lines at 50 columns than at 200, which shows that the width really
  // drives the wrapping.
  EXPECT_GT(pmdc::chart_text_lines(m, 50).size(), pmdc::chart_text_lines(m, 200).size());
  EXPECT_EQ(pmdc::chart_text_lines(m, 200).size(), 2u) << "one for the panel, one for the envelope";
}

}  // namespace
