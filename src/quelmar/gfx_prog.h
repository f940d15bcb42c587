// A GPU program: shaders from the shader manager linked into one program
// object. The program links on demand, sets uniform parameters by name and
// may carry an update handler that set_gfx_program (render_state.h) calls
// each time it binds the program, to compute per-frame parameters.
//
// A GfxProg does not own its shaders: destroying it detaches them and
// deletes only the program object. Without the shader-object capability
// every operation is harmless and reports failure.
//
// Needs the GL context current; main thread only.
#ifndef QUELMAR_GFX_PROG_H_
#define QUELMAR_GFX_PROG_H_

#include <list>
#include <map>
#include <set>
#include <string>

#include "math/matrix.h"
#include "math/vector.h"

// The info log of a shader or program object, without its empty lines and
// lines of a lone '.' (which some drivers add) and its last line end.
std::string driver_info_log(unsigned int obj);

class GfxProg {
public:
	typedef void (*UpdateHandler)(GfxProg *prog);

	// A program object with the non-zero shaders attached, vertex first.
	GfxProg(unsigned int vertex_shader, unsigned int pixel_shader);
	~GfxProg();

	GfxProg(const GfxProg &) = delete;
	GfxProg &operator=(const GfxProg &) = delete;

	// Attaches another shader; takes effect at the next link.
	void add_shader(unsigned int shader);

	// Links the program and logs the linker's message. is_linked tells the
	// result.
	void link();
	bool is_linked() const { return linked; }

	// The program object, linking it first if needed; 0 when it does not
	// link or shaders are not supported.
	unsigned int get_id();

	// Called with the program right after set_gfx_program makes it current;
	// null removes it.
	void set_update_handler(UpdateHandler handler) { update_handler = handler; }
	UpdateHandler get_update_handler() const { return update_handler; }

	// Set a uniform by name, linking the program first if needed. Each
	// leaves no program current afterwards. Return false when the program
	// does not use the name, does not link or shaders are not supported.
	bool set_parameter(const char *name, int val);
	bool set_parameter(const char *name, float val);
	bool set_parameter(const char *name, const Vector2 &val);
	bool set_parameter(const char *name, const Vector3 &val);
	bool set_parameter(const char *name, const Vector4 &val);
	bool set_parameter(const char *name, const Matrix4x4 &val);

	bool uses_shader(unsigned int shader) const;
	// Links a new program object with `new_shader` in place of
	// `old_shader` and, when that links, puts it in place of the old one
	// and sets again every uniform set so far. False, with the program left
	// as it was, when it does not link; the linker's log then goes to
	// *link_log for the caller to report.
	bool relink_replacing(unsigned int old_shader, unsigned int new_shader, std::string *link_log);
	// Every program alive, for reloading shaders.
	static const std::set<GfxProg*> &all_programs();

private:
	// The last value of a uniform set by name, kept for a relink.
	struct Uniform {
		int kind;      // how many floats (1 to 4, 16), or 0 for an int
		float f[16];
		int i;
	};
	std::map<std::string, Uniform> uniforms;
	void remember(const char *name, int kind, const float *f, int i);
	void set_again(const std::string &name, const Uniform &u);

	unsigned int prog_id;
	std::list<unsigned int> attached_shaders;
	bool linked;
	UpdateHandler update_handler;

	// Makes the program current and returns the location of name, or -1.
	int begin_parameter(const char *name);
};

#endif  // QUELMAR_GFX_PROG_H_
