# Thin wrapper over CMake. `make test` and `make run` install what is missing first.
BUILD     ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKEFLAGS ?=
# WERROR=ON (as .ci/run builds) makes every compiler warning an error.
WERROR    ?= OFF
override CMAKEFLAGS += -DORVEK_WERROR=$(WERROR)
export CMAKEFLAGS

.PHONY: all deps configure build test run bench clean windows package test-package

all: build

deps:
	scripts/install-deps.sh base fleet gui

# CMake is run here only for a new build tree or for other options: a configured
# tree runs it again by itself when a CMakeLists.txt or a globbed folder changes.
# The options the tree was made with are kept beside its cache.
CONFIGURE_ARGS := $(strip -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKEFLAGS))
CONFIGURED     := $(BUILD)/configured-with.txt
CONFIGURE_DUE  := yes
ifneq ($(wildcard $(BUILD)/CMakeCache.txt),)
ifeq ($(file <$(CONFIGURED)),$(CONFIGURE_ARGS))
CONFIGURE_DUE  :=
endif
endif

configure: deps
ifneq ($(CONFIGURE_DUE),)
	cmake -S . -B $(BUILD) $(CONFIGURE_ARGS)
	printf '%s\n' "$$ORVEK_CONFIGURE_ARGS" > $(CONFIGURED)
configure: export ORVEK_CONFIGURE_ARGS := $(CONFIGURE_ARGS)
endif

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Windows program: build-windows-gui/OrvekConfig/ (runs by itself), its zip and
# its installer. The first run on a machine builds Qt for Windows from Debian's
# source into the user's cache folder (minutes; see docs/windows.md).
WINDOWS_BUILD     ?= build-windows
WINDOWS_GUI_BUILD ?= build-windows-gui
windows:
	scripts/build-windows.sh $(WINDOWS_GUI_BUILD)

# The core and window tests cross-built for Windows and run under Wine, the
# installer and the program folder tried there too; see scripts/test-windows.sh.
.PHONY: test-windows
test-windows:
	scripts/test-windows.sh $(WINDOWS_BUILD) $(WINDOWS_GUI_BUILD)

# A .deb of the program (CPack, dependencies from dpkg-shlibdeps) in build-package/;
# `make test-package` installs it with apt, starts it from its menu entry and
# removes it again.
PACKAGE_BUILD ?= build-package
package: deps
	scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr $(CMAKEFLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
test-package: package
	scripts/test-package.sh $(PACKAGE_BUILD)

# Runs the tool on a scratch copy of the sample server folder, so the sample stays clean.
RUNDIR := $(BUILD)/run-server
run: build
	rm -rf $(RUNDIR) && mkdir -p $(RUNDIR) && cp -a examples/server/. $(RUNDIR)/
	cd $(RUNDIR) && "$(abspath $(BUILD))/OrvekConfig"

# The start-up figure wants a display: a virtual one when there is none (else Qt's
# offscreen one). ORVEK_BENCH_100MB=1 adds the 100 MB point to the timed goals.
bench: build
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bench/orvek_bench; \
	else $(BUILD)/bench/orvek_bench; fi

# The whole suite, core and window, built with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer; any report fails its test.
.PHONY: test-asan
ASAN_BUILD ?= build-asan
SANITIZE   := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" $(CMAKEFLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
	  ctest --output-on-failure -j $(JOBS)

# libFuzzer over the INI layer (clang, with ASan and UBSan) for FUZZ_SECONDS. What
# it learns goes to $(FUZZ_BUILD)/corpus, a failing input to $(FUZZ_BUILD)/crash-*;
# the committed seeds in fuzz/corpus are only read.
.PHONY: fuzz
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	scripts/install-deps.sh fuzz
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/ini_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
	  -print_final_stats=1 -artifact_prefix=$(abspath $(FUZZ_BUILD))/ $(FUZZ_BUILD)/corpus fuzz/corpus

# Every build tree made here; the Qt built for Windows stays in the user's cache
# folder (scripts/build-qt-windows.sh --print-prefix says where).
clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(WINDOWS_GUI_BUILD) $(PACKAGE_BUILD)
