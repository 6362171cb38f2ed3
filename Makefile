# The front door: `make run` and `make test` install what is missing, build, and go.
# `make run` needs only the compiler, CMake, Ninja, the libX11 headers and Xvfb, and builds
# only the program; `make test` installs and builds everything else.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps test-deps program build run test unit e2e sanitize sanitize-e2e-asan sanitize-e2e-tsan fuzz fuzz-long install deb screenshots contact-sheet bench bench-floor bench-peers clean

all: program

deps:
	@scripts/install-deps.sh packages-run.txt

test-deps:
	@scripts/install-deps.sh packages-run.txt packages-test.txt
	@scripts/extract-tools.sh packages-extracted.txt

# The test suites join the tree only when their packages are present (tests/CMakeLists.txt
# says which are missing); the program never needs them.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

program: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target heatstrip

build: test-deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

run: program
	@scripts/run.sh $(BUILD)/heatstrip $(ARGS)

# --no-tests=error: a tree configured without the test packages must not pass as green.
test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

unit: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L unit

e2e: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L e2e

# Unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: test-deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEATSTRIP_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure --no-tests=error -j $(JOBS) -L unit

# The end-to-end suite against a sanitized program: any report fails the test that saw it.
sanitize-e2e-asan: test-deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEATSTRIP_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure --no-tests=error -j $(JOBS) -L e2e

sanitize-e2e-tsan: test-deps
	@cmake -S . -B build-tsan -G Ninja -DHEATSTRIP_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && ctest --output-on-failure --no-tests=error -j $(JOBS) -L e2e

# libFuzzer targets (clang++-14) in build-fuzz/: FUZZ_SECONDS for each, all side by side.
FUZZ_SECONDS ?= 30
fuzz: test-deps
	@scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600

install: program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package in $(BUILD)/package/.
deb: program
	@cd $(BUILD) && cpack -G DEB -B package

# The gallery in docs/screenshots/, taken under a private Xvfb with fixture sensors.
screenshots: program
	@cmake --build $(BUILD) -j $(JOBS) --target fast_clock_preload
	@FAST_CLOCK_PRELOAD=$(BUILD)/libfast_clock_preload.so scripts/screenshots.sh $(BUILD)/heatstrip docs/screenshots

# Benchmarks and whole-process figures, printed with a summary against the targets; they
# report and never fail on a time. BENCH_IDLE_SECONDS (default 30) shortens the idle runs.
bench: test-deps
	@cmake -S . -B build-bench -G Ninja -DHEATSTRIP_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target heatstrip render_bench window_bench png_bench sampling_bench watch_bench proc_bench slow_sensor_bench bare_window
	@bench/scripts/bench.sh build-bench

# Only the side-by-side with a bare Xlib window: memory, start-up and hover in every look.
bench-floor: test-deps
	@cmake -S . -B build-bench -G Ninja -DHEATSTRIP_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target heatstrip proc_bench bare_window
	@scripts/with-xvfb.sh bench/scripts/floor.sh build-bench

# The same start-up, memory and idle figures for conky, xsensors, GKrellM and psensor
# (installed here when missing, never by test or run); `make bench` then compares with them.
bench-peers: test-deps
	@cmake -S . -B build-bench -G Ninja -DHEATSTRIP_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target heatstrip proc_bench
	@bench/scripts/peers.sh build-bench

clean:
	rm -rf $(BUILD) build-asan build-bench build-tsan build-fuzz

# Every theme and no theme, on 6 and 32 sensors, rounding on and off, in build/contact-sheet/
# (not kept in the repository): the program's own screenshots put side by side for a look.
contact-sheet: program
	@scripts/install-deps.sh packages-contact-sheet.txt
	@scripts/contact-sheet.sh $(BUILD)/heatstrip $(BUILD)/contact-sheet
