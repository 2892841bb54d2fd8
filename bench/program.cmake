# The whole-program benchmarks (included from bench/CMakeLists.txt).
find_package(benchmark REQUIRED)
add_executable(pmdc_program_bench ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp)
target_link_libraries(pmdc_program_bench PRIVATE pmdc_motor pmdc_chart pmdc_printout pmdc_formats pmdc_bgi
                      pmdc_raster pmdc_vga pmdc_png pmdc_screen pmdc_printer pmdc_console
                      pmdc_test_doubles benchmark::benchmark util)
# report.sh times the program itself as well.
add_dependencies(pmdc_program_bench pmdc)
