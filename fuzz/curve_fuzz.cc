// Curve files; a curve that loads is also sampled and written back.
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"

// Loads each input as a curve file; a curve that loads is sampled at nine points, then saved to a
// scratch file that is removed.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Curve *curve = load_curve(write_input(data, size, ".curve"));
	if(!curve) return 0;
	for(int i = 0; i <= 8; i++) {
		curve->interpolate(i / 8.0f);
	}
	// Built once per process; the process id keeps side-by-side fuzzers' outputs apart.
	static std::string out = "/dev/shm/quelmar_fuzz_output." + std::to_string(getpid()) + ".curve";
	save_curve(out.c_str(), curve);
	unlink(out.c_str());
	delete curve;
	return 0;
}
