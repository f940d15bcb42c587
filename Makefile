# The entry points: `make run` plays the show, `make test` runs every test,
# `make video` renders the show to an MP4 file, `make report` times its frames
# and checks a video of it for flashes on the beat and dark stretches.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build show run video video-parallel report test bench clean fuzz-build fuzz fuzz-smoke asan \
	release release-check release-check-quick

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the show needs: the programs, the content generators and the
# show directory; the tests, sanitized copies and benchmarks wait for
# `make build` or `make test`.
show: configure
	@cmake --build $(BUILD_DIR) --target show -j $(JOBS)

run: show
	@bash scripts/play.sh $(BUILD_DIR)/show

# The video for sharing: 1920x1080 at 60 frames per second, H.264 at
# 12 Mbit/s and AAC at 192 kbit/s (README, "Video for sharing").
# VIDEO_PRESET=superfast spends a third less time encoding.
VIDEO_PRESET ?= veryfast
video: show
	@$(BUILD_DIR)/show/vendra-render -s 1920x1080 -r 60 --bitrate 12M --preset $(VIDEO_PRESET) \
		-o $(abspath $(BUILD_DIR))/vendra.mp4

# The same video made in segments, spread by GNU parallel over the
# machines of SSHLOGIN (default: this one; "8/alice@box1,8/box2" adds two
# more, see scripts/render_segments.sh) and joined without encoding again.
SSHLOGIN ?= :
video-parallel: show
	@SSHLOGIN='$(SSHLOGIN)' bash scripts/render_segments.sh $(abspath $(BUILD_DIR))/vendra.mp4 \
		-s 1920x1080 -r 60 --bitrate 12M --preset $(VIDEO_PRESET)

# The release archive, $(BUILD_DIR)/vendra-VERSION-linux-x86_64.tar.gz: the
# program linked to run on any desktop Linux from Ubuntu 22.04 and Debian
# 12 on, its show and a README. `make release-check` plays it to its end
# where the build's libraries are hidden (slow: the whole show, in real
# time; not part of CI).
VERSION := $(shell head -n 1 VERSION)
RELEASE_ARCHIVE := $(BUILD_DIR)/vendra-$(VERSION)-linux-x86_64.tar.gz

release: show
	@cmake --build $(BUILD_DIR) --target vendra-release -j $(JOBS)
	@bash scripts/make_release.sh $(BUILD_DIR)

release-check: release
	@bash scripts/release_check.sh $(RELEASE_ARCHIVE) $(BUILD_DIR)

# Only the checks that need no show played: the message without a display,
# no text-mode driver, no exported symbol, a notice for every library.
release-check-quick: release
	@bash scripts/release_check.sh --quick $(RELEASE_ARCHIVE) $(BUILD_DIR)

PYTHON ?= /usr/bin/python3

# Frame times per part at the video's size, at the shipped window size, at
# today's wide screens (1920x1080) and at a size where drawing costs almost
# nothing, each as a table and a plot. At 1024x768 and 1920x1080 the show
# is timed at quality auto too (fast on a software renderer), and
# quality_SIZE.txt puts auto and full side by side.
# The render at the video's size also makes a video, which the show check
# then watches as a viewer would: flashes and cuts against the beats of its
# own sound track, and the share of lit pixels in every frame
# (tools/show_check.py). The check's findings go to
# build/report/show_check.txt; make fails when it does.
report: show
	@mkdir -p $(BUILD_DIR)/report
	@$(BUILD_DIR)/show/vendra-render -s 1280x960 -o $(abspath $(BUILD_DIR))/report/show_1280x960.mp4 \
		--report $(abspath $(BUILD_DIR))/report/frame_times_1280x960
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1024x768 --report $(abspath $(BUILD_DIR))/report/frame_times_1024x768
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1024x768 --quality auto --report $(abspath $(BUILD_DIR))/report/frame_times_1024x768_auto
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1024x768 --phases --report $(abspath $(BUILD_DIR))/report/steps_1024x768
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1920x1080 --report $(abspath $(BUILD_DIR))/report/frame_times_1920x1080
	@$(BUILD_DIR)/show/vendra-render --no-video -s 1920x1080 --quality auto --report $(abspath $(BUILD_DIR))/report/frame_times_1920x1080_auto
	@for size in 1024x768 1920x1080; do \
		$(PYTHON) scripts/quality_report.py $(BUILD_DIR)/report/frame_times_$${size}_auto.txt \
			$(BUILD_DIR)/report/frame_times_$${size}.txt > $(BUILD_DIR)/report/quality_$${size}.txt; \
		cat $(BUILD_DIR)/report/quality_$${size}.txt; done
	@$(BUILD_DIR)/show/vendra-render --no-video -s 64x48 --report $(abspath $(BUILD_DIR))/report/frame_times_64x48
	@$(PYTHON) tools/show_check.py $(BUILD_DIR)/report/show_1280x960.mp4 --script show/demoscript \
		--cues $(BUILD_DIR)/music_cues.txt > $(BUILD_DIR)/report/show_check.txt; \
		status=$$?; cat $(BUILD_DIR)/report/show_check.txt; exit $$status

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
