# The entry points: `make run` plays the show, `make test` runs every test,
# `make video` renders the show to an MP4 file, `make report` times its frames.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run video report test bench clean fuzz-build fuzz fuzz-smoke asan

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/play.sh $(BUILD_DIR)/show

video: build
	@$(BUILD_DIR)/show/vendra-render -o $(abspath $(BUILD_DIR))/vendra.mp4

# Frame times per part at the shipped size and at a size where drawing
# costs almost nothing, each as a table and a plot.
report: build
	@mkdir -p $(BUILD_DIR)/report
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1280x960 --report $(abspath $(BUILD_DIR))/report/frame_times_1280x960
	@$(BUILD_DIR)/show/vendra-render --no-video -s 64x48 --report $(abspath $(BUILD_DIR))/report/frame_times_64x48

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Sanitized builds, each in a directory of its own. `make fuzz` runs every
# file-reader fuzz target (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) for FUZZ_SECONDS; `make fuzz-smoke` runs each
# for a few seconds after its seed corpus, as CI does. `make asan` builds
# the program and its tests with both sanitizers and runs the tests; the
# leak checker leaves out the libraries' own leaks (tests/lsan_show.supp).
FUZZ_DIR ?= build-fuzz
ASAN_DIR ?= build-asan
FUZZ_SECONDS ?= 600

fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DVENDRA_FUZZ=ON \
		-DVENDRA_BUILD_TESTS=OFF -DVENDRA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)

fuzz: fuzz-build
	@bash fuzz/run_fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@bash fuzz/run_fuzz.sh $(FUZZ_DIR) 5

asan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(ASAN_DIR) -DVENDRA_SANITIZE=ON \
		-DVENDRA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_show.supp ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD_DIR) --target bench_all -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD_DIR)
