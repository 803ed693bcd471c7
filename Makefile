# closed-curve: `make run` and `make test` are all the set-up a fresh Debian 12 machine needs.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
# Warnings stop the program's and the tests' builds, so that none creeps in unseen.
WERROR     ?= ON

# Debian packages that building and running the program need: the compiler and build tools, Qt with its
# Wayland platform, the X11 and Wayland client headers the pointer's confinement uses, and the Japanese
# face the window's controls use. `make build` and `make run` install these alone.
PROGRAM_PACKAGES := g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev libxcb-xinput-dev \
                    libwayland-dev wayland-protocols qt6-wayland fonts-ipafont-gothic

# And everything else, which `make test` installs: the X and Wayland servers the suites drive the program
# in, with their tools; clang and its runtimes for the sanitizer build and the fuzzers, llvm for readable
# stack traces in their reports. Each `+=` below adds more of these.
DEBIAN_PACKAGES := $(PROGRAM_PACKAGES) libxcb-xtest0-dev libx11-dev libxkbcommon-dev \
                   xvfb xdotool x11-utils openbox sway grim \
                   clang libclang-rt-14-dev llvm

.PHONY: all deps program-deps configure build run test test-build asan fuzz bench clean
BENCH_DIR  ?= build-bench
ASAN_DIR   ?= build-asan
# How long `make fuzz` runs each fuzz target; `make test` gives each about 20 seconds.
FUZZ_SECONDS ?= 60

all: build

deps:
	@./tools/install-deps $(DEBIAN_PACKAGES)

program-deps:
	@./tools/install-deps $(PROGRAM_PACKAGES)

CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCLOSED_CURVE_WERROR=$(WERROR)

# A folder `make build` makes is for the program alone: no tests and no package, and none of their tools.
$(BUILD_DIR)/build.ninja: | program-deps
	$(CONFIGURE) -DCLOSED_CURVE_TESTS=OFF -DCLOSED_CURVE_PACKAGE=OFF

configure: program-deps $(BUILD_DIR)/build.ninja

# Only the program, whatever else the folder was configured for.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target closed-curve

run: build
	$(BUILD_DIR)/bin/closed-curve

# Everything in the plain build: the program, the suites, and the package's parts. CMake keeps what the
# folder already has and adds the rest.
test-build: deps
	$(CONFIGURE) -DCLOSED_CURVE_TESTS=ON -DCLOSED_CURVE_PACKAGE=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The plain build's suites, then the same suites, the end-to-end one included, under AddressSanitizer
# and UndefinedBehaviorSanitizer, with each fuzz target replaying its corpus and fuzzing for a while.
test: test-build asan
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# The sanitizer build: clang, so that the fuzz targets can live beside the suites.
$(ASAN_DIR)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCLOSED_CURVE_SANITIZE=address,undefined -DCLOSED_CURVE_FUZZ=ON -DCLOSED_CURVE_WERROR=$(WERROR)

asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)

# Each fuzz target in turn for FUZZ_SECONDS; what it finds new stays in $(ASAN_DIR)/fuzz/.
fuzz: asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(ASAN_DIR) -L fuzz-run --verbose \
	    --timeout $$(( $(FUZZ_SECONDS) + 300 ))

# The X11 soak and then the Wayland soak, each for SOAK_SECONDS (`make test` runs each for 60 s), on the
# plain build, or on the sanitizer build with SOAK_BUILD=$(ASAN_DIR); SOAK_SEED picks another session.
SOAK_SECONDS ?= 600
SOAK_BUILD   ?= $(BUILD_DIR)
SOAK_ASAN     = $(filter $(ASAN_DIR),$(SOAK_BUILD))
SOAK_ENV      = SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SANITIZER=$(if $(SOAK_ASAN),1,0) \
                XDG_RUNTIME_DIR=$(CURDIR)/$(SOAK_BUILD)/runtime \
                ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0

.PHONY: soak
soak: $(if $(SOAK_ASAN),asan,test-build)
	$(SOAK_ENV) tests/e2e/with-xvfb $(SOAK_BUILD)/bin/soak --program $(SOAK_BUILD)/bin/closed-curve \
	    --screenshots $(SOAK_BUILD)/screenshots
	$(SOAK_ENV) tests/wayland/soak-sessions $(SOAK_BUILD)/bin/wayland_soak --program $(SOAK_BUILD)/bin/closed-curve

# Benchmarks build apart, optimised, so that the test build stays as it is. They need Cairo for the
# peer, the X extensions that drive the real program and watch its frames, and Xwayland for the
# program's XWayland row in the Wayland drag (sway comes with the tests' packages).
BENCH_PACKAGES := libcairo2-dev libxcb-xtest0-dev libxcb-damage0-dev libxcb-xfixes0-dev xwayland
# Offscreen, on a screen large enough for a window round a 3840 x 2160 panel.
BENCH_ENV      := QT_QPA_PLATFORM=offscreen:configfile=$(CURDIR)/bench/offscreen-screens.json \
                  XDG_RUNTIME_DIR=$(CURDIR)/$(BENCH_DIR)/runtime
BENCH_PARTS    := paint drag wl_drag startup

# Ends with the summary, one `name: value` a line, also in $(BENCH_DIR)/summary.txt.
bench: deps
	@./tools/install-deps $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOSED_CURVE_TESTS=OFF -DCLOSED_CURVE_BENCHMARKS=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@mkdir -p -m 700 $(BENCH_DIR)/runtime
	@rm -f $(BENCH_DIR)/summary*.txt
	$(BENCH_ENV) $(BENCH_DIR)/bin/paint_figures \
	    --summary $(BENCH_DIR)/summary-paint.txt --plot $(BENCH_DIR)/paint-by-size.png
	$(BENCH_DIR)/bin/drag_figures --program $(BENCH_DIR)/bin/closed-curve --peer $(BENCH_DIR)/bin/qt_peer \
	    --floor $(BENCH_DIR)/bin/xcb_floor \
	    --runtime-dir $(CURDIR)/$(BENCH_DIR)/runtime --summary $(BENCH_DIR)/summary-drag.txt
	$(BENCH_DIR)/bin/wl_drag_figures --program $(BENCH_DIR)/bin/closed-curve --peer $(BENCH_DIR)/bin/qt_peer \
	    --floor $(BENCH_DIR)/bin/wl_floor \
	    --runtime-dir $(CURDIR)/$(BENCH_DIR)/runtime --summary $(BENCH_DIR)/summary-wl_drag.txt
	$(BENCH_DIR)/bin/startup_figures --program $(BENCH_DIR)/bin/closed-curve \
	    --bare $(BENCH_DIR)/bin/bare_qt --peer $(BENCH_DIR)/bin/qt_peer \
	    --runtime-dir $(CURDIR)/$(BENCH_DIR)/runtime --summary $(BENCH_DIR)/summary-startup.txt
	@{ echo "cores: $$(nproc)"; for part in $(BENCH_PARTS); do cat $(BENCH_DIR)/summary-$$part.txt; done; } \
	    > $(BENCH_DIR)/summary.txt
	@echo
	@echo "== summary, also in $(BENCH_DIR)/summary.txt; chart in $(BENCH_DIR)/paint-by-size.png =="
	@cat $(BENCH_DIR)/summary.txt

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(ASAN_DIR)

# Packaging: `make package` builds the Debian package build/closed-curve_VERSION_ARCH.deb with CPack;
# `make screenshot` photographs the running program for the README and the metainfo. The tools that make
# the package, which `make package` installs beside the program's: dpkg-dev for the changelog's release
# and the package's dependencies on the libraries the program links, file for CPack to find the program
# among the files, help2man for the manual page.
PACKAGE_PACKAGES := dpkg-dev file help2man
# The tools that check the package install with the rest, for `make test`: the icons' renderer, the menu
# entry's and the metainfo's validators, lintian, and man with groff for the manual page.
PACKAGE_CHECK_PACKAGES := librsvg2-bin desktop-file-utils appstream lintian man-db groff-base
DEBIAN_PACKAGES += $(PACKAGE_PACKAGES) $(PACKAGE_CHECK_PACKAGES)
# The fault suite changes the screen's size through RandR and adds a second pointer.
SCREEN_TEST_PACKAGES := x11-xserver-utils xinput
DEBIAN_PACKAGES += $(SCREEN_TEST_PACKAGES)
# The accessibility suite reads the program as a screen reader does: AT-SPI's buses and registry on a
# session bus of its own, and the AT-SPI client library.
ACCESSIBILITY_PACKAGES := at-spi2-core dbus-daemon dbus-bin libatspi2.0-dev
DEBIAN_PACKAGES += $(ACCESSIBILITY_PACKAGES)

.PHONY: package package-deps screenshot

package-deps:
	@./tools/install-deps $(PROGRAM_PACKAGES) $(PACKAGE_PACKAGES)

# The program and the package's parts alone, whatever else the folder was configured for: a folder made
# afresh, or by `make build`, gets the package's parts added; a test build keeps its suites, unbuilt. The
# package's own checks run in `make test`.
package: package-deps $(BUILD_DIR)/build.ninja
	cmake -B $(BUILD_DIR) -DCLOSED_CURVE_PACKAGE=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target closed-curve closed_curve_packaging
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)

screenshot: deps build
	@./tools/install-deps imagemagick
	tests/e2e/with-xvfb packaging/take-screenshot $(BUILD_DIR)/bin/closed-curve packaging/screenshot.png

# Windows: `make windows` cross-builds Qt for 64-bit Windows from Debian's source package (once: it is
# kept in ~/.cache/closed-curve, see tools/build-qt-windows), then with it the program,
# $(WINDOWS_DIR)/bin/closed-curve.exe, and its installer, $(WINDOWS_DIR)/closed-curve-VERSION-windows-x86_64.exe.
# `make test` runs both under Wine in an Xvfb server of its own.
WINDOWS_DIR      ?= build-windows
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev-tools dpkg-dev icoutils nsis
WINE_PACKAGES    := wine64 wine fonts-wine fonts-ipafont-gothic xvfb xdotool
DEBIAN_PACKAGES  += $(WINDOWS_PACKAGES) $(WINE_PACKAGES)

.PHONY: windows windows-deps
windows-deps:
	@./tools/install-deps $(WINDOWS_PACKAGES)

# A folder configured for another build of Qt starts afresh: CMake reads a toolchain only once.
windows: windows-deps
	tools/build-qt-windows --jobs $(JOBS) >/dev/null
	@qt=$$(tools/build-qt-windows --prefix); grep -qsF "$$qt/" $(WINDOWS_DIR)/CMakeCache.txt || rm -rf $(WINDOWS_DIR)
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOSED_CURVE_WERROR=$(WERROR) \
	    -DCMAKE_TOOLCHAIN_FILE=$$(tools/build-qt-windows --prefix)/lib/cmake/Qt6/qt.toolchain.cmake \
	    -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/MingwW64.cmake \
	    -DCLOSED_CURVE_TESTS=OFF -DCLOSED_CURVE_PACKAGE=OFF
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	cd $(WINDOWS_DIR) && cpack -G NSIS

# `make test` makes the Windows build too, and runs its suites under Wine with the rest: the plain build
# folder registers them once it knows where that build is.
test: windows
test: CONFIGURE += -DCLOSED_CURVE_WINDOWS_BUILD=$(CURDIR)/$(WINDOWS_DIR)
