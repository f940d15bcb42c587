// 3D Studio scenes: lib3ds reads the file, then the conversion into a
// scene runs. Material textures are looked up among the fixture files.
#include <stdint.h>

#include "fuzz_input.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/render_state.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	// No GL implementation to ask: OpenGL's minimum number of lights.
	quelmar_state::sys_caps.max_lights = 8;
	set_scene_data_path(FUZZ_FIXTURE_DIR);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	delete load_scene(write_input(data, size, ".3ds"));
	return 0;
}
