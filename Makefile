# Day-to-day developer commands; ./run.sh and ./test.sh wrap `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# The program's version, read from the form as the build reads it.
VERSION = $(shell cmake -P cmake/PrintVersion.cmake)

.PHONY: all configure build run format format-check check test test-windows windows test-windows-program test-package package screenshot clean

all: build

# $(call configure_folder,folder,environment,options) configures a build folder with
# warnings as errors, unless it is configured so already.
configure_folder = test -f $(1)/build.ninja && grep -qx 'QUILLORA_WERROR:BOOL=ON' $(1)/CMakeCache.txt \
  || $(2) cmake -S . -B $(1) -G Ninja -DQUILLORA_WERROR=ON $(3)

configure:
	@$(call configure_folder,$(BUILD))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/quillora

# The C++ sources laid out as .clang-format says.
SOURCES = git ls-files -z '*.cpp' '*.h'
format:
	$(SOURCES) | xargs -0 clang-format -i

format-check:
	@$(SOURCES) | xargs -0 clang-format --dry-run -Werror || \
	  { echo "Some sources are laid out otherwise: make format lays them out." >&2; exit 1; }

# Day to day: the layout, the build and its whole test suite.
check: format-check build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Everything CI checks: the suite, the package, the fuzzers from their
# corpora, the suite again under the sanitizers, the core for Windows under
# Wine, and that the benchmarks still build and run.
test: check
	$(MAKE) test-package
	$(MAKE) fuzz-check
	$(MAKE) test-asan
	$(MAKE) test-windows
	$(MAKE) bench-check
	@# Last, so that its word on the Windows program is the last line.
	@if scripts/build-windows-sdk --path >/dev/null 2>&1; then $(MAKE) test-windows-program; \
	else echo "The Windows program was not tested: no Windows SDK in the cache (scripts/build-windows-sdk builds it)."; fi

# The core built with mingw-w64 and its tests run under Wine, in a Wine prefix
# of the build's own.
WINDOWS_BUILD ?= build-windows
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

test-windows:
	scripts/install-deps --windows
	@$(call configure_folder,$(WINDOWS_BUILD),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILLORA_BUILD_UI=OFF)
	@test -f $(WINDOWS_BUILD)/wineprefix/system.reg || $(WINE_ENV) wineboot -i >/dev/null 2>&1
	@# A wineserver that outlives each test program saves seconds per test
	@# (one that is running already will do).
	@$(WINE_ENV) wineserver -p 10 2>/dev/null || true
	@# Wine's server now and then drops a client ("recvmsg: Connection reset by
	@# peer"), failing a test through no fault of ours: a failed test runs again,
	@# and so does a build whose listing of a test program's tests failed.
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) || cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:3

# The whole Windows program, cross-built against the SDK that
# scripts/build-windows-sdk makes, as $(WINDOWS_BUILD)/Quillora-<version>-win64.zip.
# Its test copy talks to the loopback fake service, whose authority it trusts.
WINDOWS_PROGRAM_OPTIONS = -G Ninja -DQUILLORA_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
WINDOWS_TEST_PORTS = -DQUILLORA_SYNTHESIS_HOST=127.0.0.1 -DQUILLORA_SYNTHESIS_PORT=47443 \
  -DQUILLORA_OAUTH_HOST=127.0.0.1 -DQUILLORA_OAUTH_PORT=47444 -DQUILLORA_TRUSTED_CA_FILE=C:/quillora-test/authority.pem
# A second test copy, the store copy, trusts what Windows trusts, as the
# program does, and names a fake service of its own by a host name, as the
# service is named.
WINDOWS_STORE_TEST_PORTS = -DQUILLORA_SYNTHESIS_HOST=localhost -DQUILLORA_SYNTHESIS_PORT=47445 \
  -DQUILLORA_OAUTH_HOST=localhost -DQUILLORA_OAUTH_PORT=47446 -DQUILLORA_TRUSTED_CA_FILE=

# $(call configure_windows_program,folder,options) configures against today's
# SDK, afresh when the folder was made with another one (its cached finds
# would still point there).
configure_windows_program = sdk=$$(scripts/build-windows-sdk --path) && \
  { grep -qx "QUILLORA_WINDOWS_SDK:PATH=$$sdk" $(1)/CMakeCache.txt 2>/dev/null || rm -f $(1)/CMakeCache.txt; } && \
  cmake -S . -B $(1) $(WINDOWS_PROGRAM_OPTIONS) -DQUILLORA_WINDOWS_SDK=$$sdk $(2)

windows:
	scripts/install-deps --windows
	$(call configure_windows_program,$(WINDOWS_BUILD)/program,-DQUILLORA_WINDOWS_ZIP_FOLDER=$(abspath $(WINDOWS_BUILD)))
	cmake --build $(WINDOWS_BUILD)/program -j $(JOBS) --target windows_zip

# The test copies run under Wine as a user would run them (scripts/test-windows-program).
test-windows-program: windows
	scripts/install-deps --windows-sdk
	$(call configure_windows_program,$(WINDOWS_BUILD)/program-test,$(WINDOWS_TEST_PORTS))
	cmake --build $(WINDOWS_BUILD)/program-test -j $(JOBS) --target windows_zip
	$(call configure_windows_program,$(WINDOWS_BUILD)/program-store-test,$(WINDOWS_STORE_TEST_PORTS))
	cmake --build $(WINDOWS_BUILD)/program-store-test -j $(JOBS) --target windows_zip
	scripts/test-windows-program $(WINDOWS_BUILD)/program-test/Quillora-$(VERSION)-win64.zip \
	  $(WINDOWS_BUILD)/program-store-test/Quillora-$(VERSION)-win64.zip

# The Debian package, $(BUILD)/quillora_<version>_amd64.deb, alone there.
package: build
	rm -f $(BUILD)/quillora_*.deb
	cmake --build $(BUILD) --target package

# The package checked by lintian, installed into a throwaway root and run
# there as a user would.
test-package: package
	scripts/test-package $(BUILD)/quillora_$(VERSION)_amd64.deb

screenshot: build
	scripts/screenshot $(BUILD)/app/quillora docs

clean:
	rm -rf $(BUILD)

# Fuzzing: libFuzzer targets under clang with ASan and UBSan, in their own
# build folder. `make fuzz` runs each target FUZZ_SECONDS; `make fuzz-check`
# runs each 10 s.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz-build fuzz fuzz-check test-asan

fuzz-build:
	@$(call configure_folder,$(FUZZ_BUILD),CC=clang CXX=clang++,-DQUILLORA_FUZZ=ON -DQUILLORA_BUILD_UI=OFF -DBUILD_TESTING=OFF)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quillora_fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

fuzz-check: fuzz-build
	fuzz/run-fuzzers $(FUZZ_BUILD)/fuzz 10

# The whole test suite built with ASan and UBSan; any report fails its test.
# Leaks are suppressed only in third-party libraries (tests/lsan.supp).
ASAN_BUILD ?= build-asan

test-asan:
	@$(call configure_folder,$(ASAN_BUILD),,-DQUILLORA_SANITIZE=ON)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

# Benchmarks in their own optimised build folder; each prints its figures as
# ratios against a baseline measured in the same run (bench/README.md).
# `make bench-soak` is the long no-growth run: SOAK_COUNT syntheses of 0.55 s,
# with a recording player, then again with the real one on a private sound server.
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?= --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
STARTUP_RUNS ?= 11
SOUND_RUNS ?= 7
SOAK_COUNT ?= 500
BENCH_BIN = $(BENCH_BUILD)/bench

.PHONY: bench-build bench bench-profile bench-soak bench-check

bench-build:
	@$(call configure_folder,$(BENCH_BUILD),,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_BUILD_BENCH=ON)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target quillora quillora_benchmarks

bench: bench-build
	$(BENCH_BIN)/quillora_bench_startup --runs $(STARTUP_RUNS) $(BENCH_BUILD)/app/quillora $(BENCH_BIN)/quillora_bench_baseline_window
	$(BENCH_BIN)/quillora_bench_typing $(BENCH_FLAGS)
	$(BENCH_BIN)/quillora_bench_loading $(BENCH_FLAGS)
	$(BENCH_BIN)/quillora_bench_request $(BENCH_FLAGS)
	$(BENCH_BIN)/quillora_bench_longtext $(BENCH_BUILD)/app/quillora_media
	$(BENCH_BIN)/quillora_bench_pieces $(BENCH_BUILD)/app/quillora_media
	$(BENCH_BIN)/quillora_bench_jobs
	$(BENCH_BIN)/quillora_bench_sound $(BENCH_BUILD)/app/quillora_media tests/fixtures/hello.mp3 $(SOUND_RUNS)

# Start-up as instructions counted by callgrind from exec to the end of show(),
# the program's against the baseline window's (bench/startup/profile-startup).
bench-profile: bench-build
	bench/startup/profile-startup $(BENCH_BUILD)/app/quillora $(BENCH_BIN)/quillora_bench_baseline_window $(BENCH_BUILD)/profile

bench-soak: bench-build
	$(BENCH_BIN)/quillora_bench_soak $(SOAK_COUNT)
	$(BENCH_BIN)/quillora_bench_soak --media-module $(BENCH_BUILD)/app/quillora_media $(SOAK_COUNT)

# The benchmarks still build, and the soak, which drives the whole window,
# still runs (its fewest syntheses); no figure is judged here.
bench-check: bench-build
	$(BENCH_BIN)/quillora_bench_soak 11
	$(BENCH_BIN)/quillora_bench_jobs
