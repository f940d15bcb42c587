#include "quelmar/gfx_prog.h"

#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"

using namespace quelmar_state;

GfxProg::GfxProg(unsigned int vertex_shader, unsigned int pixel_shader)
	: prog_id(0), linked(false), update_handler(0)
{
	if(!sys_caps.shader_objects) return;

	prog_id = glext::glCreateProgramObject();
	if(vertex_shader) add_shader(vertex_shader);
	if(pixel_shader) add_shader(pixel_shader);
}

GfxProg::~GfxProg()
{
	if(!sys_caps.shader_objects || !prog_id) return;

	for(unsigned int sdr : attached_shaders) {
		glext::glDetachObject(prog_id, sdr);
	}
	glext::glDeleteObject(prog_id);
}

void GfxProg::add_shader(unsigned int shader)
{
	if(!sys_caps.shader_objects) return;

	glext::glAttachObject(prog_id, shader);
	attached_shaders.push_back(shader);
}

void GfxProg::link()
{
	if(!sys_caps.shader_objects) return;

	glext::glLinkProgram(prog_id);

	GLint status = 0, len = 0;
	glext::glGetObjectParameteriv(prog_id, GL_OBJECT_LINK_STATUS_ARB, &status);
	glext::glGetObjectParameteriv(prog_id, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);

	std::string log;
	if(len > 0) {
		std::vector<char> buf(len + 1);
		glext::glGetInfoLog(prog_id, len + 1, 0, buf.data());
		buf[len] = 0;
		// Drivers end the log with a newline; the log adds its own.
		log = buf.data();
		while(!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
	}

	if(status) {
		if(log.empty()) {
			info("program linked successfully");
		} else {
			info("linked: %s", log.c_str());
		}
	} else {
		if(log.empty()) {
			error("program linking failed");
		} else {
			error("linking failed: %s", log.c_str());
		}
	}
	linked = status != 0;
}

unsigned int GfxProg::get_id()
{
	if(!linked) {
		link();
		if(!linked) return 0;
	}
	return prog_id;
}

int GfxProg::begin_parameter(const char *name)
{
	if(!sys_caps.shader_objects || !name) return -1;
	// Uniforms exist only in a linked program.
	if(!get_id()) return -1;

	glext::glUseProgramObject(prog_id);
	return glext::glGetUniformLocation(prog_id, name);
}

// Every setter ends with no program current; the previous binding is not
// restored.
bool GfxProg::set_parameter(const char *name, int val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform1i(loc, val);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, float val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform1f(loc, val);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector2 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform2f(loc, val.x, val.y);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector3 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform3f(loc, val.x, val.y, val.z);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector4 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform4f(loc, val.x, val.y, val.z, val.w);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Matrix4x4 &val)
{
	int loc = begin_parameter(name);
	// The engine's matrices are row-major: OpenGL transposes them.
	if(loc != -1) glext::glUniformMatrix4fv(loc, 1, GL_TRUE, val.opengl_matrix());
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}
