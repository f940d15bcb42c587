/*
 * Finds which OpenGL extensions and limits the driver offers, stores them in the shared render
 * state and logs them. get_system_capabilities detects once, needing a current GL context, and
 * later calls return the stored copy. caps_from_extension_string turns the extension list into
 * flags by substring search. get_texture_unit_count only reads the stored value.
 */
#include "quelmar/sys_caps.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/render_state.h"

namespace {

bool has_extension(const char *extensions, const char *name)
{
	// A substring search over the whole space-separated list.
	return strstr(extensions, name) != 0;
}

const char *yes_no(bool value)
{
	return value ? "yes" : "no";
}

}  // namespace

SysCaps caps_from_extension_string(const char *ext)
{
	// Fields not set from the string here (multitex, max_texture_units, max_lights) are filled in
	// by get_system_capabilities.
	SysCaps caps = SysCaps();
	caps.load_transpose = has_extension(ext, "GL_ARB_transpose_matrix");
	caps.gen_mipmaps = has_extension(ext, "GL_SGIS_generate_mipmap");
	caps.tex_combine_ops = has_extension(ext, "GL_ARB_texture_env_combine");
	caps.bump_dot3 = has_extension(ext, "GL_ARB_texture_env_dot3");
	caps.bump_env = has_extension(ext, "GL_ATI_envmap_bumpmap");
	caps.vertex_buffers = has_extension(ext, "GL_ARB_vertex_buffer_object");
	caps.depth_texture = has_extension(ext, "GL_ARB_depth_texture");
	caps.shadow_mapping = has_extension(ext, "GL_ARB_shadow");
	caps.point_sprites = has_extension(ext, "GL_ARB_point_sprite");
	caps.point_params = has_extension(ext, "GL_ARB_point_parameters");
	caps.non_power_of_two_textures = has_extension(ext, "GL_ARB_texture_non_power_of_two");
	caps.shader_objects = has_extension(ext, "GL_ARB_shader_objects");
	caps.fragment_program_asm = has_extension(ext, "GL_ARB_fragment_program");
	caps.vertex_program_asm = has_extension(ext, "GL_ARB_vertex_program");
	caps.glsl = has_extension(ext, "GL_ARB_shading_language_100");
	caps.fragment_shader_glsl = has_extension(ext, "GL_ARB_fragment_shader");
	caps.vertex_shader_glsl = has_extension(ext, "GL_ARB_vertex_shader");
	return caps;
}

void log_system_capabilities(const SysCaps &caps)
{
	info("-------------------");
	info("System Capabilities");
	info("-------------------");
	info("Load transposed matrices: %s", yes_no(caps.load_transpose));
	info("Auto-generate mipmaps (SGIS): %s", yes_no(caps.gen_mipmaps));
	info("Custom texture combination operations: %s", yes_no(caps.tex_combine_ops));
	info("Diffuse bump mapping (dot3): %s", yes_no(caps.bump_dot3));
	info("Specular bump mapping (env-bump): %s", yes_no(caps.bump_env));
	info("Video memory vertex/index buffers: %s", yes_no(caps.vertex_buffers));
	info("Depth texture: %s", yes_no(caps.depth_texture));
	info("Shadow mapping: %s", yes_no(caps.shadow_mapping));
	info("Programmable vertex processing (asm): %s", yes_no(caps.vertex_program_asm));
	info("Programmable pixel processing (asm): %s", yes_no(caps.fragment_program_asm));
	info("OpenGL 2.0 shading language: %s", yes_no(caps.glsl));
	info("Programmable vertex processing (glsl): %s", yes_no(caps.vertex_shader_glsl));
	info("Programmable pixel processing (glsl): %s", yes_no(caps.fragment_shader_glsl));
	info("Point sprites: %s", yes_no(caps.point_sprites));
	info("Point parameters: %s", yes_no(caps.point_params));
	info("Non power of 2 textures: %s", yes_no(caps.non_power_of_two_textures));
	info("Texture units: %d", caps.max_texture_units);
	info("Max lights: %d", caps.max_lights);
}

SysCaps get_system_capabilities()
{
	// Set only after glGetString succeeds; a failure exits instead, so no second detection follows
	// one that happened.
	static bool detected;
	if(detected) {
		return quelmar_state::sys_caps;
	}

	const char *ext = (const char *)glGetString(GL_EXTENSIONS);
	if(!ext) {
		error("%s: glGetString() failed, possibly no valid GL context", "get_system_capabilities");
		// Nothing below can run without the extension string, so the process exits with status -1
		// instead of returning.
		exit(-1);
	}
	detected = true;

	// One extension per line, for the log file only: too long for a console.
	std::string list = ext;
	for(char &c : list) {
		// The replacement works on a copy; ext itself is parsed unchanged below.
		if(c == ' ') c = '\n';
	}
	// Verbosity is set back to 3 afterwards, not to what it was before the call.
	set_verbosity(2);
	info("Supported extensions:\n-------------\n%s", list.c_str());
	set_verbosity(3);

	info("Rendering System Information:");
	info("  Vendor: %s", (const char *)glGetString(GL_VENDOR));
	info("Renderer: %s", (const char *)glGetString(GL_RENDERER));
	info(" Version: %s", (const char *)glGetString(GL_VERSION));
	info("(the list of extensions is in the log file, %s)", get_log_filename());

	// Keep what start_gl may already have recorded (multitex).
	SysCaps caps = caps_from_extension_string(ext);
	// caps_from_extension_string leaves multitex unset, so the value recorded earlier would be
	// lost when sys_caps is overwritten.
	caps.multitex = quelmar_state::sys_caps.multitex;
	GLint value = 0;
	glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &value);
	caps.max_texture_units = value;
	// Reset before each query, so a query that writes nothing gives 0, not the texture unit count.
	value = 0;
	glGetIntegerv(GL_MAX_LIGHTS, &value);
	caps.max_lights = value;
	quelmar_state::sys_caps = caps;

	log_system_capabilities(caps);

	if(!caps.point_sprites && !caps.point_params) {
		warning("no point sprites support, falling back to billboards which *may* degrade particle system performance");
	}
	return quelmar_state::sys_caps;
}

int get_texture_unit_count()
{
	// Read without detecting: it holds the queried count only after get_system_capabilities has
	// run.
	return quelmar_state::sys_caps.max_texture_units;
}
