# Thin wrapper over CMake. `make test` and `make run` install what is missing first.
BUILD     ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKEFLAGS ?=

.PHONY: all deps configure build test run bench clean

all: build

deps:
	scripts/install-deps.sh base

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKEFLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core and its tests cross-built for Windows and run under Wine (installs
# mingw-w64 and Wine when missing); see scripts/test-windows.sh.
.PHONY: test-windows
test-windows:
	scripts/test-windows.sh build-windows

# Runs the tool on a scratch copy of the sample server folder, so the sample stays clean.
RUNDIR := $(BUILD)/run-server
run: build
	rm -rf $(RUNDIR) && mkdir -p $(RUNDIR) && cp -a examples/server/. $(RUNDIR)/
	cd $(RUNDIR) && "$(abspath $(BUILD))/OrvekConfig"

bench: build
	$(BUILD)/bench/orvek_bench

clean:
	rm -rf $(BUILD)
