// Draws the chart of the worked example motor and writes it as a PNG:
//   make_chart_png <output.png>
#include <cstdio>

#include "host/png/png_writer.h"
#include "tests/chart/chart_bench.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_chart_png <output.png>\n");
    return 2;
  }
  pmdc::chart_test::ChartBench bench;
  bench.draw(pmdc::chart_test::worked_motor());
  if (const pmdc::Status written = pmdc::write_screenshot_png(bench.adapter, argv[1]); !written) {
    std::fprintf(stderr, "make_chart_png: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
