#include "quelmar/shaders.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/glext.h"
#include "quelmar/hash_table.h"
#include "quelmar/render_state.h"

using namespace quelmar_state;

namespace {

typedef HashTable<std::string, unsigned int> ShaderTable;

ShaderTable *shaders;

void delete_object(unsigned int sdr)
{
	if(glext::glDeleteObject) {
		glext::glDeleteObject(sdr);
	}
}

std::string anonymous_name()
{
	static unsigned int count;
	char buf[64];
	snprintf(buf, sizeof buf, "<anonymous shader %u>", count++);
	return buf;
}

// The object's information log, empty when it has none.

}  // namespace

void init_sdr_man()
{
	if(shaders) return;
	shaders = new ShaderTable(101);
	shaders->set_hash_function(string_key_hash);
	shaders->set_data_destructor(delete_object);
}

namespace {

// The first line of a compiler's message that names an error, else its
// first line: what a show maker needs to see to find the fault.
std::string first_error_line(const std::string &log)
{
	size_t start = 0, first_end = log.find('\n');
	while(start < log.size()) {
		size_t end = log.find('\n', start);
		if(end == std::string::npos) end = log.size();
		std::string line = log.substr(start, end - start);
		if(line.find("error") != std::string::npos) return line;
		start = end + 1;
	}
	return log.substr(0, first_end);
}

// Compiles the source and, when asked, registers the shader under name.
// Returns the handle, or 0 after logging the compiler's message (its
// first error line also in *why, when given).
unsigned int compile_shader(const char *code, int kind, const char *name, bool register_it,
		std::string *why = 0)
{
	init_sdr_man();
	const char *sname = name ? name : "(unnamed)";

	if(!sys_caps.shader_objects) {
		error("Failed loading GLSL shader %s: system lacks GLSL capability", sname);
		return 0;
	}
	if(kind == SHADER_KIND_VERTEX && !sys_caps.vertex_shader_glsl) {
		error("Failed loading GLSL vertex shader %s: system lacks GLSL vertex shader capability", sname);
		return 0;
	}
	if(kind == SHADER_KIND_PIXEL && !sys_caps.fragment_shader_glsl) {
		error("Failed loading GLSL pixel shader %s: system lacks GLSL pixel shader capability", sname);
		return 0;
	}
	if(!code) {
		error("Failed loading GLSL shader %s: no source", sname);
		return 0;
	}

	GLhandleARB sdr = glext::glCreateShaderObject(kind);
	if(!sdr) {
		error("Failed loading GLSL shader %s: could not create a shader object", sname);
		return 0;
	}
	const GLcharARB *src = code;
	glext::glShaderSource(sdr, 1, &src, 0);
	glext::glCompileShader(sdr);

	GLint status = 0;
	glext::glGetObjectParameteriv(sdr, GL_OBJECT_COMPILE_STATUS_ARB, &status);
	std::string log = driver_info_log(sdr);

	if(!status) {
		if(why) *why = log.empty() ? "it does not compile" : first_error_line(log);
		if(log.empty()) {
			error("%s compile failed", sname);
		} else {
			error("%s compile failed: %s", sname, log.c_str());
		}
		glext::glDeleteObject(sdr);
		return 0;
	}
	if(log.empty()) {
		info("%s compiled successfully", sname);
	} else {
		info("%s compiled: %s", sname, log.c_str());
	}

	if(register_it) shaders->insert(name ? std::string(name) : anonymous_name(), sdr);
	return sdr;
}

}  // namespace

unsigned int add_shader_string(const char *code, int kind, const char *name)
{
	return compile_shader(code, kind, name, true);
}

namespace {

// The macros each shader file has been compiled with as a variant, so a
// reload compiles the variants again too.
std::map<std::string, std::set<std::string>> variants;
std::set<std::string> standing_in;  // files whose stand-in is in use

// The text of a shader file; false after logging when it cannot be read.
bool read_shader_source(const char *path, std::vector<char> *src)
{
	FILE *fp = fopen(path, "r");
	if(!fp) {
		error("Failed loading GLSL shader %s: %s", path, strerror(errno));
		return 0;
	}

	// A directory opens for reading but has no size to read.
	struct stat st;
	if(fstat(fileno(fp), &st) == -1) {
		error("Failed loading GLSL shader %s: %s", path, strerror(errno));
		fclose(fp);
		return 0;
	}
	if(!S_ISREG(st.st_mode)) {
		error("Failed loading GLSL shader %s: %s", path,
				S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file");
		fclose(fp);
		return 0;
	}

	fseek(fp, 0, SEEK_END);
	long size = ftell(fp);
	rewind(fp);
	if(size < 0) size = 0;

	src->assign(size + 1, 0);
	size_t count = fread(src->data(), 1, size, fp);
	(*src)[count] = 0;
	fclose(fp);
	return true;
}

}  // namespace

unsigned int add_shader_file(const char *path, int kind)
{
	std::vector<char> src;
	if(!read_shader_source(path, &src)) return 0;
	return add_shader_string(src.data(), kind, path);
}

namespace {

// The source with `#define macro` put after the #version line, which must
// come before anything but comments.
std::string variant_source(std::string text, const char *macro)
{
	size_t at = 0;
	size_t version = text.compare(0, 8, "#version") == 0 ? 0 : text.find("\n#version");
	if(version != std::string::npos) {
		size_t eol = text.find('\n', version + 1);
		at = eol == std::string::npos ? text.size() : eol + 1;
	}
	text.insert(at, std::string(at == text.size() ? "\n" : "") + "#define " + macro + "\n");
	return text;
}

// Compiles the source registered under name again and relinks every
// program using it; see reload_shader_file.
int reload_shader(const char *name, const char *path, const std::string &source)
{
	Pair<std::string, unsigned int> *entry = shaders ? shaders->find(name) : 0;
	if(!entry) return 0;
	unsigned int old_sdr = entry->val;

	GLint kind = 0;
	glext::glGetObjectParameteriv(old_sdr, GL_OBJECT_SUBTYPE_ARB, &kind);
	std::string why;
	unsigned int new_sdr = compile_shader(source.c_str(), kind, name, false, &why);
	if(!new_sdr) {
		error("%s: %s; the previous shader stays", path, why.c_str());
		return -1;
	}

	int users = 0, relinked = 0;
	std::string first_log;
	for(GfxProg *prog : GfxProg::all_programs()) {
		if(!prog->uses_shader(old_sdr)) continue;
		users++;
		std::string link_log;
		if(prog->relink_replacing(old_sdr, new_sdr, &link_log)) {
			relinked++;
		} else if(first_log.empty()) {
			first_log = link_log.empty() ? "no log" : link_log;
		}
	}
	if(relinked < users) {
		// One report for every program that refused it: they share the
		// shader, and mostly the reason.
		error("%s: linking failed in %d of %d programs, which keep the previous shader: %s",
				path, users - relinked, users, first_log.c_str());
	}
	if(users > 0 && relinked == 0) {
		// Nothing takes the new shader: later programs get the old one too.
		glext::glDeleteObject(new_sdr);
		return -1;
	}
	// Programs that could not take it keep the old object attached, which
	// OpenGL keeps alive until it is detached.
	entry->val = new_sdr;
	glext::glDeleteObject(old_sdr);
	info("%s reloaded (%d of %d programs relinked)", name, relinked, users);
	return relinked == users ? 1 : -1;
}

}  // namespace

int reload_shader_file(const char *path)
{
	if(!path || !shaders) return 0;
	bool plain = shaders->find(path) != 0;
	auto var = variants.find(path);
	if(!plain && var == variants.end()) return 0;

	std::vector<char> src;
	if(!read_shader_source(path, &src)) return -1;
	int result = 1;
	if(plain) result = reload_shader(path, path, src.data());
	if(plain && result == 1) standing_in.erase(path);
	if(var != variants.end()) {
		for(const std::string &macro : var->second) {
			std::string name = std::string(path) + "#" + macro;
			if(reload_shader(name.c_str(), path, variant_source(src.data(), macro.c_str())) < 0) {
				result = -1;
			}
		}
	}
	return result;
}

unsigned int get_shader_variant(const char *path, int kind, const char *macro)
{
	if(!path || !macro) return 0;
	init_sdr_man();
	std::string name = std::string(path) + "#" + macro;
	if(Pair<std::string, unsigned int> *res = shaders->find(name)) {
		return res->val;
	}
	std::vector<char> src;
	if(!read_shader_source(path, &src)) return 0;
	std::string text = src.data();
	if(text.find(macro) == std::string::npos) return 0;
	unsigned int sdr = add_shader_string(variant_source(text, macro).c_str(), kind, name.c_str());
	if(sdr) variants[path].insert(macro);
	return sdr;
}

bool shader_mentions(const char *path, const char *word)
{
	std::vector<char> src;
	if(!path || !word || !read_shader_source(path, &src)) return false;
	return strstr(src.data(), word) != 0;
}

namespace {

bool stand_ins;  // a file that does not compile gets a stand-in

// Stand-ins draw what they cover in plain magenta, which no show uses, so
// that the broken program shows where it is.
const char *const stand_in_vertex =
	"void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
const char *const stand_in_pixel =
	"void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n";

}  // namespace

void set_shader_stand_ins(bool enable)
{
	stand_ins = enable;
}

const std::set<std::string> &shader_stand_in_files()
{
	return standing_in;
}

unsigned int get_shader(const char *path, int kind)
{
	if(!path) return 0;
	init_sdr_man();
	if(Pair<std::string, unsigned int> *res = shaders->find(path)) {
		return res->val;
	}
	unsigned int sdr = add_shader_file(path, kind);
	if(!sdr && stand_ins) {
		// Registered under the file's name: fixing the file reloads it like
		// any other and relinks the programs that use the stand-in.
		// Its own "compiled" line would read as the file's.
		int verbosity = get_verbosity(), log_verbosity = get_log_verbosity();
		set_verbosity(verbosity < 2 ? verbosity : 2);
		set_log_verbosity(log_verbosity < 2 ? log_verbosity : 2);
		sdr = compile_shader(kind == SHADER_KIND_VERTEX ? stand_in_vertex : stand_in_pixel,
				kind, path, true);
		set_verbosity(verbosity);
		set_log_verbosity(log_verbosity);
		if(sdr) {
			standing_in.insert(path);
			error("%s: a stand-in drawing magenta is used until the file is fixed", path);
		}
	}
	return sdr;
}

void destroy_shaders()
{
	info("Shutting down shader manager, destroying all shaders...");
	delete shaders;
	shaders = 0;
}
