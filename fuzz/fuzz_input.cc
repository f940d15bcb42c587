/*
 * Writes each fuzz input to a per-process file under /dev/shm, and at initialisation makes the
 * fixture files that inputs may name. Fixtures are written under a name ending in the process id
 * and then renamed into place. Every input path is recorded, and an exit handler registered with
 * the first one unlinks them all. Any failure to write aborts.
 */
#include "fuzz_input.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log.h"
#include "image/image.h"

namespace {

// Every input path this process has handed out, for remove_inputs at exit.
std::vector<std::string> inputs;

void remove_inputs()
{
	for(const std::string &p : inputs) {
		unlink(p.c_str());
	}
}

// Writes through a private name and renames, so that fuzzers running side
// by side never see each other's half-written fixtures.
void write_fixture(const char *name, const void *data, size_t size)
{
	std::string path = std::string(FUZZ_FIXTURE_DIR "/") + name;
	std::string tmp = path + "." + std::to_string(getpid());
	FILE *fp = fopen(tmp.c_str(), "wb");
	if(!fp || fwrite(data, 1, size, fp) != size || fclose(fp) != 0 ||
			rename(tmp.c_str(), path.c_str()) != 0) {
		fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
		abort();
	}
}

void image_fixture(const char *name, int w, int h, uint32_t seed)
{
	std::vector<uint32_t> pixels(w * h);
	for(size_t i = 0; i < pixels.size(); i++) {
		// Opaque alpha over a pattern from the seed; with i + 1 the first pixel is the seed itself
		// rather than black.
		pixels[i] = 0xff000000 | (seed * (uint32_t)(i + 1));
	}
	std::string tmp = std::string(FUZZ_FIXTURE_DIR "/") + name + ".img." +
		std::to_string(getpid());
	if(save_image(tmp.c_str(), pixels.data(), w, h, IMG_FMT_PPM) != 0) abort();
	std::string path = std::string(FUZZ_FIXTURE_DIR "/") + name;
	if(rename(tmp.c_str(), path.c_str()) != 0) abort();
}

}  // namespace

void fuzz_init()
{
	set_verbosity(0);
	set_log_verbosity(0);

	mkdir(FUZZ_FIXTURE_DIR, 0777);
	image_fixture("f4.ppm", 4, 4, 0x10203);
	image_fixture("f4b.ppm", 4, 4, 0x30201);
	image_fixture("f2.ppm", 2, 2, 0x70707);
	image_fixture("r42.ppm", 4, 2, 0x11111);
	const char curve[] = "curve_quelmar\nc\ncatmullrom\n4\n"
		"0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
		"1.000000 1.000000 0.000000\n0.000000 1.000000 1.000000\n";
	write_fixture("c.curve", curve, sizeof curve - 1);
}

const char *write_input(const uint8_t *data, size_t size, const char *suffix)
{
	// Static, so the returned pointer outlives the call; it is reassigned only when the suffix
	// changes.
	static std::string path;
	std::string want = "/dev/shm/quelmar_fuzz_input." + std::to_string(getpid()) + suffix;
	if(want != path) {
		path = want;
		// atexit is registered once, when the first path is recorded.
		if(inputs.empty()) atexit(remove_inputs);
		if(std::find(inputs.begin(), inputs.end(), path) == inputs.end()) inputs.push_back(path);
	}
	FILE *fp = fopen(path.c_str(), "wb");
	// An empty input still makes an empty file; fwrite is skipped when size is zero.
	if(!fp || (size && fwrite(data, 1, size, fp) != size) || fclose(fp) != 0) {
		fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
		abort();
	}
	return path.c_str();
}
