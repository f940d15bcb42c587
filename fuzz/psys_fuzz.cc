// Particle description files. Texture and curve values may name the
// fixture files, so those loads run too.
#include <stdint.h>

#include "fuzz_input.h"
#include "quelmar/psys_params.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	ParticleSysParams psp;
	psys::load_particle_sys_params(write_input(data, size, ".psys"), &psp);
	return 0;
}
