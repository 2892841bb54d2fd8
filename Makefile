# make run: build in Release and run the example motor.
# make test: build and run every test through ctest.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@sh tools/ensure-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/pmdc examples/demo.dat

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	@sh tools/ensure-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPMDC_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	sh bench/report.sh build-bench

clean:
	rm -rf $(BUILD) build-bench
