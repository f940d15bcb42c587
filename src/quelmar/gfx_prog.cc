/*
 * Links shader objects into GLSL program objects through the glext entry points and sets their
 * uniforms by name. Each GfxProg adds itself to a file-wide set when constructed and leaves it
 * when destroyed, so shader reloading can walk every program with all_programs and call
 * relink_replacing. Each uniform value that reaches a location is recorded under its name, so a
 * replacement program object gets it back once it links. The setters go through begin_parameter,
 * which links lazily via get_id and makes the program current until the setter unbinds it.
 */
#include "quelmar/gfx_prog.h"

#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"

using namespace quelmar_state;

namespace {

// Filled by the constructor and emptied by the destructor, including for programs made without
// shader support.
std::set<GfxProg*> programs;  // every GfxProg alive

// The program object's link status and log.
bool link_status(unsigned int id, std::string *log)
{
	GLint status = 0;
	// Read before the log, which driver_info_log fetches separately; the status is false when the
	// query leaves 0.
	glext::glGetObjectParameteriv(id, GL_OBJECT_LINK_STATUS_ARB, &status);
	*log = driver_info_log(id);
	return status != 0;
}

}  // namespace

std::string driver_info_log(unsigned int obj)
{
	GLint len = 0;
	glext::glGetObjectParameteriv(obj, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);
	if(len <= 0) return std::string();
	// One byte beyond the reported length, and the terminator is written by hand, so the scan
	// below ends even if the driver fills the whole buffer.
	std::vector<char> buf(len + 1);
	glext::glGetInfoLog(obj, len + 1, 0, buf.data());
	buf[len] = 0;

	std::string out, line;
	// Splits at '\n' and at the terminating zero. A line is kept only if it has a non-blank
	// character and is not "." after its leading blanks. For example, "0:1: error\n.\n\n" yields
	// just "0:1: error", with no final line end.
	for(const char *p = buf.data();; p++) {
		if(*p && *p != '\n') {
			line += *p;
			continue;
		}
		size_t first = line.find_first_not_of(" \t\r");
		if(first != std::string::npos && line.substr(first) != ".") {
			if(!out.empty()) out += '\n';
			out += line;
		}
		line.clear();
		if(!*p) break;
	}
	return out;
}

const std::set<GfxProg*> &GfxProg::all_programs()
{
	return programs;
}

GfxProg::GfxProg(unsigned int vertex_shader, unsigned int pixel_shader)
	: prog_id(0), linked(false), update_handler(0)
{
	// Registered before the capability check, so all_programs lists every GfxProg alive, even one
	// with no program object.
	programs.insert(this);
	if(!sys_caps.shader_objects) return;

	prog_id = glext::glCreateProgramObject();
	if(vertex_shader) add_shader(vertex_shader);
	if(pixel_shader) add_shader(pixel_shader);
}

GfxProg::~GfxProg()
{
	programs.erase(this);
	// A program object is only created when shader objects are supported.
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

	std::string log;
	bool status = link_status(prog_id, &log);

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
	// A failed link leaves linked false, so the next get_id links again and logs again.
	linked = status;
}

bool GfxProg::uses_shader(unsigned int shader) const
{
	for(unsigned int sdr : attached_shaders) {
		if(sdr == shader) return true;
	}
	return false;
}

bool GfxProg::relink_replacing(unsigned int old_shader, unsigned int new_shader, std::string *link_log)
{
	// A program without old_shader is left alone.
	if(!sys_caps.shader_objects || !uses_shader(old_shader)) return false;

	// The new object is built beside the old one, so a failed link leaves the program in use
	// untouched.
	unsigned int id = glext::glCreateProgramObject();
	std::list<unsigned int> shaders;
	for(unsigned int sdr : attached_shaders) {
		// Keeps the attach order, with new_shader in old_shader's slot.
		shaders.push_back(sdr == old_shader ? new_shader : sdr);
		glext::glAttachObject(id, shaders.back());
	}
	glext::glLinkProgram(id);
	if(!link_status(id, link_log)) {
		for(unsigned int sdr : shaders) glext::glDetachObject(id, sdr);
		glext::glDeleteObject(id);
		return false;
	}

	for(unsigned int sdr : attached_shaders) glext::glDetachObject(prog_id, sdr);
	glext::glDeleteObject(prog_id);
	prog_id = id;
	attached_shaders = shaders;
	linked = true;
	// Restores the uniforms recorded by the setters; each set_again makes the new program current,
	// and the line below unbinds it.
	for(const auto &u : uniforms) set_again(u.first, u.second);
	glext::glUseProgramObject(0);
	return true;
}

void GfxProg::remember(const char *name, int kind, const float *f, int i)
{
	Uniform &u = uniforms[name];
	u.kind = kind;
	// For kind 0 the float pointer is null and this loop does not run. For a matrix, kind 16
	// copies all sixteen floats.
	for(int k = 0; k < kind; k++) u.f[k] = f[k];
	u.i = i;
}

void GfxProg::set_again(const std::string &name, const Uniform &u)
{
	glext::glUseProgramObject(prog_id);
	int loc = glext::glGetUniformLocation(prog_id, name.c_str());
	// A recorded name the new program no longer uses is skipped.
	if(loc == -1) return;
	switch(u.kind) {
	case 0: glext::glUniform1i(loc, u.i); break;
	case 1: glext::glUniform1f(loc, u.f[0]); break;
	case 2: glext::glUniform2f(loc, u.f[0], u.f[1]); break;
	case 3: glext::glUniform3f(loc, u.f[0], u.f[1], u.f[2]); break;
	case 4: glext::glUniform4f(loc, u.f[0], u.f[1], u.f[2], u.f[3]); break;
	// Only kind 16 reaches here; the matrix was stored already transposed, so it goes in without
	// transposing.
	default: glext::glUniformMatrix4fv(loc, 1, GL_FALSE, u.f); break;
	}
}

unsigned int GfxProg::get_id()
{
	if(!linked) {
		link();
		// 0 here makes begin_parameter return -1, so a program that does not link sets nothing.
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
	// Recorded only when the location exists, so relinks replay only uniforms the program actually
	// had.
	if(loc != -1) remember(name, 0, 0, val);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, float val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform1f(loc, val);
	if(loc != -1) remember(name, 1, &val, 0);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector2 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform2f(loc, val.x, val.y);
	if(loc != -1) remember(name, 2, &val.x, 0);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector3 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform3f(loc, val.x, val.y, val.z);
	if(loc != -1) remember(name, 3, &val.x, 0);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Vector4 &val)
{
	int loc = begin_parameter(name);
	if(loc != -1) glext::glUniform4f(loc, val.x, val.y, val.z, val.w);
	if(loc != -1) remember(name, 4, &val.x, 0);
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}

bool GfxProg::set_parameter(const char *name, const Matrix4x4 &val)
{
	int loc = begin_parameter(name);
	// The engine's matrices are row-major: OpenGL transposes them.
	if(loc != -1) glext::glUniformMatrix4fv(loc, 1, GL_TRUE, val.opengl_matrix());
	if(loc != -1) {
		// Kept column-major, as OpenGL takes it without transposing.
		Matrix4x4 t = val.transposed();
		remember(name, 16, t.opengl_matrix(), 0);
	}
	if(sys_caps.shader_objects) glext::glUseProgramObject(0);
	return loc != -1;
}
