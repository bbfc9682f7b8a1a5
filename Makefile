# make demo        release build, runs the example in simulation, then against
#                  the bundled instrument emulator on loopback
# make test        installs missing packages, builds with ASan+UBSan, runs ctest,
#                  then builds the whole tree with clang as well, the fuzz
#                  targets as libFuzzer binaries, and runs each for a few seconds.
#                  The asynchronous cancellation storm runs against a release
#                  build of the library (no sanitizer), made first and alone
#                  inside the ASan+UBSan build folder
# make fuzz        clang build of every fuzz target as a libFuzzer binary, the
#                  libraries instrumented; FUZZ_TIME=<s> runs each that long
# make bench       release build of the benchmarks, runs them
# make tsan        ThreadSanitizer build, runs the tests labelled tsan (the
#                  threads and first-use cases). It does not cover
#                  asynchronous cancellation: the sanitizer gives every
#                  export cleanups (its function-exit hooks), so an
#                  asynchronous cancel there aborts
# make chaos       20,000 queries through the C API from four threads on one
#                  session, every fourth data point a raw exchange (half of
#                  them left unread, a quarter asked twice in one write and
#                  read once, a quarter written in two pieces), against the
#                  fault-injecting peer
#                  (tools/chaos_peer); prints the counts
# make install PREFIX=<dir>
#                  release build, then the C API (shared library, static
#                  archive, header, vatolbo.pc) installed under <dir>
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
REL_DIR := build/release
CLANG_DIR := build/clang
FUZZ_DIR := build/fuzz
FUZZ_TIME ?= 0
FUZZ_SMOKE_TIME ?= 5

.PHONY: deps test clang demo bench tsan fuzz chaos install clean

deps:
	bash scripts/install-deps.sh

test: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVATOLBO_SANITIZE=ON
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build $(ASAN_DIR) --target ivic_cancel_storm_release
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) -j $(JOBS) --output-on-failure --timeout 300
	$(MAKE) clang
	bash scripts/fuzz.sh $(CLANG_DIR) $(FUZZ_SMOKE_TIME)

# The whole tree, tests included, compiled with clang (-Werror as with g++),
# the libraries instrumented under ASan and UBSan and the fuzz targets
# linked as libFuzzer binaries. The tests are not run here: they ran above,
# so the release build of the library their storm runs against is left out.
clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DVATOLBO_FUZZ=ON -DVATOLBO_SANITIZE=ON -DVATOLBO_RELEASE_STORM=OFF
	cmake --build $(CLANG_DIR) -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVATOLBO_FUZZ=ON -DVATOLBO_SANITIZE=ON -DVATOLBO_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@if [ "$(FUZZ_TIME)" != "0" ]; then bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_TIME); fi

CHAOS_QUERIES ?= 20000
chaos: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVATOLBO_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS) --target tests_ivic vatolbo-chaos-peer
	VATOLBO_BUILD_DIR=$(CURDIR)/$(ASAN_DIR) VATOLBO_CHAOS_QUERIES=$(CHAOS_QUERIES) \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(ASAN_DIR)/tests/ivic/tests_ivic --gtest_filter='ChaosOnFaultyInstrument.*'

tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVATOLBO_TSAN=ON -DVATOLBO_RELEASE_STORM=OFF
	cmake --build build/tsan -j $(JOBS)
	ctest --test-dir build/tsan -j $(JOBS) -L tsan --output-on-failure

demo: deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVATOLBO_TESTS=OFF
	cmake --build $(REL_DIR) -j $(JOBS)
	bash scripts/demo.sh $(REL_DIR) $(if $(SIMULATE),--simulate-only,)

install: deps
	@if [ -z "$(PREFIX)" ]; then echo "usage: make install PREFIX=<dir>"; exit 2; fi
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVATOLBO_TESTS=OFF
	cmake --build $(REL_DIR) -j $(JOBS)
	cmake --install $(REL_DIR) --prefix "$(PREFIX)"

bench: deps
	bash scripts/bench-deps.sh
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVATOLBO_TESTS=OFF -DVATOLBO_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash scripts/bench.sh build/bench

clean:
	rm -rf build
