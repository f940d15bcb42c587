// Cube-map description files, through the texture manager's loader. Face
// lines may name the fixture images (FUZZ_FIXTURE_DIR).
#include <stdint.h>

#include "fuzz_input.h"
#include "quelmar/texman.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *path = write_input(data, size, ".cube");
	if(!is_cubemap(path)) return 0;
	Texture *tex = load_cubemap(path);
	if(tex) {
		delete_texture(tex);
		delete tex;
	}
	return 0;
}
