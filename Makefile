# closed-curve: `make run` and `make test` are all the set-up a fresh Debian 12 machine needs.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# Debian packages the build, the tests and the program need.
DEBIAN_PACKAGES := g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libxcb-xinput-dev \
                   fonts-ipafont-gothic xvfb xdotool x11-utils

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@./tools/install-deps $(DEBIAN_PACKAGES)

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/closed-curve

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
