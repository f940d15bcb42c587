// PLY meshes.
#include <stdint.h>

#include "fuzz_input.h"
#include "quelmar/ply.h"

// Loads each input as a PLY mesh and deletes whatever the loader returns.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	delete load_mesh_ply(write_input(data, size, ".ply"));
	return 0;
}
