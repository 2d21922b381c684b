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

# Runs the tool on a scratch copy of the sample server folder, so the sample stays clean.
RUNDIR := $(BUILD)/run-server
run: build
	rm -rf $(RUNDIR) && mkdir -p $(RUNDIR) && cp -a examples/server/. $(RUNDIR)/
	cd $(RUNDIR) && "$(abspath $(BUILD))/OrvekConfig"

bench: build
	$(BUILD)/bench/orvek_bench

clean:
	rm -rf $(BUILD)
