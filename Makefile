# A front for CMake with the targets people type.
#   make            build the program (Release, no tests) in build-program/
#   make run        build only the program and run the example motor
#   make test       build everything with the tests in build/ and run them
#   make install    install under PREFIX (default /usr/local), into DESTDIR if set
#   make uninstall  remove what the last install wrote (same DESTDIR)
#   make web        build the web page in build-web/ (open build-web/pmdc.html)
#   make web-test   build the page and test it under node and in headless Chromium
#   make web-bench  time the page in headless Chromium, written to bench/web.md
#   make clean      remove the build folders
PREFIX ?= /usr/local
DESTDIR ?=
BUILD ?= build
PROGRAM_BUILD ?= build-program
WEB_BUILD ?= build-web
WITH_SDL ?= AUTO
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
export PMDC_WITH_SDL := $(WITH_SDL)

.PHONY: all program run test install uninstall bench web web-test web-bench clean

all: program

# The program alone: no test is configured or built.
program:
	@sh tools/ensure-deps.sh run
	cmake -S . -B $(PROGRAM_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX="$(PREFIX)" -DPMDC_WITH_SDL=$(WITH_SDL) $(CMAKE_FLAGS)
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target pmdc

run: program
	$(PROGRAM_BUILD)/pmdc examples/demo.dat

test:
	@sh tools/ensure-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
	  -DPMDC_WITH_SDL=$(WITH_SDL) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: program
	DESTDIR="$(DESTDIR)" cmake --install $(PROGRAM_BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" sh tools/uninstall.sh $(PROGRAM_BUILD)

bench:
	@sh tools/ensure-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPMDC_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	sh bench/report.sh build-bench

# Debian's emscripten runs its JavaScript tools with Debian's node, which
# finds their modules only here.
web: export NODE_PATH := /usr/share/nodejs
web:
	@sh tools/ensure-deps.sh web
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page's numbers against the native build's, and the page in Chromium
# against the program's own screenshot.
web-test: web
	@sh tools/ensure-deps.sh web-test
	cmake -S . -B $(PROGRAM_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target pmdc pmdc_web_check
	sh tests/web/run.sh $(PROGRAM_BUILD) $(WEB_BUILD)

web-bench: web
	@sh tools/ensure-deps.sh web-test
	/usr/bin/python3 bench/web_bench.py $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(PROGRAM_BUILD) $(WEB_BUILD) build-bench
