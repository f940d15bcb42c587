// What the OpenGL driver can do, detected once from its extension string
// and limits. The one authoritative copy is quelmar_state::sys_caps.
#ifndef QUELMAR_SYS_CAPS_H_
#define QUELMAR_SYS_CAPS_H_

#include <stdint.h>

struct SysCaps {
	bool multitex;                  // both texture-unit entry points loaded
	bool load_transpose;            // GL_ARB_transpose_matrix
	bool gen_mipmaps;               // GL_SGIS_generate_mipmap
	bool tex_combine_ops;           // GL_ARB_texture_env_combine
	bool bump_dot3;                 // GL_ARB_texture_env_dot3
	bool bump_env;                  // GL_ATI_envmap_bumpmap
	bool vertex_buffers;            // GL_ARB_vertex_buffer_object
	bool depth_texture;             // GL_ARB_depth_texture
	bool shadow_mapping;            // GL_ARB_shadow
	bool point_sprites;             // GL_ARB_point_sprite
	bool point_params;              // GL_ARB_point_parameters
	int32_t max_texture_units;      // GL_MAX_TEXTURE_UNITS
	bool non_power_of_two_textures; // GL_ARB_texture_non_power_of_two
	int32_t max_lights;             // GL_MAX_LIGHTS
	bool shader_objects;            // GL_ARB_shader_objects
	bool fragment_program_asm;      // GL_ARB_fragment_program
	bool vertex_program_asm;        // GL_ARB_vertex_program
	bool glsl;                      // GL_ARB_shading_language_100
	bool fragment_shader_glsl;      // GL_ARB_fragment_shader
	bool vertex_shader_glsl;        // GL_ARB_vertex_shader
};

// Detects the capabilities on the first call (logging the driver's
// identity, its extensions and the capability report) and returns a copy
// of quelmar_state::sys_caps. Without a current GL context it logs and
// ends the process with status 255.
SysCaps get_system_capabilities();

// The number of fixed-function texture units (0 before detection).
int get_texture_unit_count();

// The extension flags found in an extension string; an extension counts as
// present when its name occurs anywhere in the string. The two limits and
// multitex are left zero.
SysCaps caps_from_extension_string(const char *extensions);

// Logs the "System Capabilities" report of caps.
void log_system_capabilities(const SysCaps &caps);

#endif  // QUELMAR_SYS_CAPS_H_
