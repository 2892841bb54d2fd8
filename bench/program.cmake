# The whole-program benchmarks (included from bench/CMakeLists.txt).
find_package(benchmark REQUIRED)
add_executable(pmdc_program_bench ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp)
target_link_libraries(pmdc_program_bench PRIVATE pmdc_motor pmdc_chart pmdc_printout pmdc_formats pmdc_bgi
                      pmdc_raster pmdc_vga pmdc_png pmdc_screen pmdc_printer pmdc_console
                      pmdc_test_doubles benchmark::benchmark util)
# report.sh times the program itself as well.
add_dependencies(pmdc_program_bench pmdc)

# The floors the whole-process figures are measured against (bench/floors/):
# C, built static where that is what the floor stands for.
enable_language(C)
add_executable(headless_floor ${CMAKE_CURRENT_LIST_DIR}/floors/headless_floor.c)
add_executable(terminal_floor ${CMAKE_CURRENT_LIST_DIR}/floors/terminal_floor.c)
target_link_options(headless_floor PRIVATE -static)
target_link_options(terminal_floor PRIVATE -static)
set(pmdc_floors headless_floor terminal_floor)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PMDC_BENCH_SDL2 QUIET IMPORTED_TARGET sdl2)
endif()
if(PMDC_BENCH_SDL2_FOUND)
  # Linked as any small SDL2 program is: its libraries mapped at start.
  add_executable(window_floor ${CMAKE_CURRENT_LIST_DIR}/floors/window_floor.c)
  target_link_libraries(window_floor PRIVATE PkgConfig::PMDC_BENCH_SDL2)
  list(APPEND pmdc_floors window_floor)
endif()
set_target_properties(${pmdc_floors} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
add_executable(pmdc_floor_bench ${CMAKE_CURRENT_LIST_DIR}/floor_bench.cpp)
target_link_libraries(pmdc_floor_bench PRIVATE util)
add_dependencies(pmdc_floor_bench pmdc ${pmdc_floors})
