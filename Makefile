# The front door: `make run` and `make test` install what is missing, build, and go.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test unit e2e sanitize install deb screenshots clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)/heatstrip $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

e2e: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e

# Unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEATSTRIP_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS) -L unit

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package in $(BUILD)/package/.
deb: build
	@cd $(BUILD) && cpack -G DEB -B package

# The gallery in docs/screenshots/, taken under a private Xvfb with fixture sensors.
screenshots: build
	@scripts/screenshots.sh $(BUILD)/heatstrip docs/screenshots

clean:
	rm -rf $(BUILD) build-asan
