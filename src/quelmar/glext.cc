/*
 * Holds the extension entry-point pointers and fills them group by group from
 * SDL_GL_GetProcAddress, which needs a GL context. Each group loader performs every lookup even
 * after one fails, so every pointer that was found stays set, while the result reports whether the
 * whole group was present. The frame-buffer loaders read the extension string themselves.
 * load_extension_groups loads the other groups, except multitexture and transpose matrix, from
 * capabilities already detected.
 */
#include "quelmar/glext.h"

#include <string.h>

#include <string>

#include <SDL/SDL.h>

#include "quelmar/sys_caps.h"

namespace glext {

PFNGLACTIVETEXTUREARBPROC glActiveTexture;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTexture;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2f;

PFNGLLOADTRANSPOSEMATRIXFARBPROC glLoadTransposeMatrixf;

PFNGLBINDBUFFERARBPROC glBindBuffer;
PFNGLBUFFERDATAARBPROC glBufferData;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffers;
PFNGLISBUFFERARBPROC glIsBuffer;
PFNGLMAPBUFFERARBPROC glMapBuffer;
PFNGLUNMAPBUFFERARBPROC glUnmapBuffer;
PFNGLGENBUFFERSARBPROC glGenBuffers;

PFNGLBINDPROGRAMARBPROC glBindProgram;
PFNGLGENPROGRAMSARBPROC glGenPrograms;
PFNGLDELETEPROGRAMSARBPROC glDeletePrograms;
PFNGLPROGRAMSTRINGARBPROC glProgramString;

PFNGLDELETEOBJECTARBPROC glDeleteObject;
PFNGLATTACHOBJECTARBPROC glAttachObject;
PFNGLDETACHOBJECTARBPROC glDetachObject;
PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameteriv;
PFNGLGETINFOLOGARBPROC glGetInfoLog;
PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObject;
PFNGLLINKPROGRAMARBPROC glLinkProgram;
PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObject;
PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObject;
PFNGLSHADERSOURCEARBPROC glShaderSource;
PFNGLCOMPILESHADERARBPROC glCompileShader;
PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocation;
PFNGLGETACTIVEUNIFORMARBPROC glGetActiveUniform;
PFNGLUNIFORM1IARBPROC glUniform1i;
PFNGLUNIFORM1FARBPROC glUniform1f;
PFNGLUNIFORM2FARBPROC glUniform2f;
PFNGLUNIFORM3FARBPROC glUniform3f;
PFNGLUNIFORM4FARBPROC glUniform4f;
PFNGLUNIFORMMATRIX3FVARBPROC glUniformMatrix3fv;
PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fv;

PFNGLPOINTPARAMETERFARBPROC glPointParameterf;
PFNGLPOINTPARAMETERFVARBPROC glPointParameterfv;

PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffers;
PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffers;
PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebuffer;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatus;
PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;
PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
PFNGLBLITFRAMEBUFFERPROC glBlitFramebuffer;

namespace {

// Looks name up and stores the result in fn, cast to the pointer's own type; a name the driver
// lacks leaves fn null and returns false.
template <class Fn>
bool load(Fn &fn, const char *name)
{
	fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
	return fn != 0;
}

}  // namespace

bool load_multitexture()
{
	bool ok = load(glActiveTexture, "glActiveTextureARB");
	// The "&=" operator does not short-circuit, so every lookup runs even after an earlier one
	// fails.
	ok &= load(glClientActiveTexture, "glClientActiveTextureARB");
	// Its result is left out of ok: multitexturing works without it.
	load(glMultiTexCoord2f, "glMultiTexCoord2fARB");
	return ok;
}

bool load_transpose_matrix()
{
	return load(glLoadTransposeMatrixf, "glLoadTransposeMatrixfARB");
}

bool load_vertex_buffers()
{
	bool ok = load(glBindBuffer, "glBindBufferARB");
	ok &= load(glBufferData, "glBufferDataARB");
	ok &= load(glDeleteBuffers, "glDeleteBuffersARB");
	ok &= load(glIsBuffer, "glIsBufferARB");
	ok &= load(glMapBuffer, "glMapBufferARB");
	ok &= load(glUnmapBuffer, "glUnmapBufferARB");
	ok &= load(glGenBuffers, "glGenBuffersARB");
	return ok;
}

bool load_asm_programs()
{
	bool ok = load(glBindProgram, "glBindProgramARB");
	ok &= load(glGenPrograms, "glGenProgramsARB");
	ok &= load(glDeletePrograms, "glDeleteProgramsARB");
	ok &= load(glProgramString, "glProgramStringARB");
	return ok;
}

bool load_shader_objects()
{
	bool ok = load(glDeleteObject, "glDeleteObjectARB");
	ok &= load(glAttachObject, "glAttachObjectARB");
	ok &= load(glDetachObject, "glDetachObjectARB");
	ok &= load(glGetObjectParameteriv, "glGetObjectParameterivARB");
	ok &= load(glGetInfoLog, "glGetInfoLogARB");
	ok &= load(glCreateProgramObject, "glCreateProgramObjectARB");
	ok &= load(glLinkProgram, "glLinkProgramARB");
	ok &= load(glUseProgramObject, "glUseProgramObjectARB");
	ok &= load(glCreateShaderObject, "glCreateShaderObjectARB");
	ok &= load(glShaderSource, "glShaderSourceARB");
	ok &= load(glCompileShader, "glCompileShaderARB");
	ok &= load(glGetUniformLocation, "glGetUniformLocationARB");
	ok &= load(glGetActiveUniform, "glGetActiveUniformARB");
	ok &= load(glUniform1i, "glUniform1iARB");
	ok &= load(glUniform1f, "glUniform1fARB");
	ok &= load(glUniform2f, "glUniform2fARB");
	ok &= load(glUniform3f, "glUniform3fARB");
	ok &= load(glUniform4f, "glUniform4fARB");
	ok &= load(glUniformMatrix3fv, "glUniformMatrix3fvARB");
	ok &= load(glUniformMatrix4fv, "glUniformMatrix4fvARB");
	return ok;
}

bool load_point_parameters()
{
	bool ok = load(glPointParameterf, "glPointParameterfARB");
	ok &= load(glPointParameterfv, "glPointParameterfvARB");
	return ok;
}

bool load_framebuffer_objects()
{
	const char *ext = (const char*)glGetString(GL_EXTENSIONS);
	if(!ext) return false;
	const char *suffix;
	// A plain substring search of the extension string. The ARB extension is preferred, and its
	// entry points have no suffix.
	if(strstr(ext, "GL_ARB_framebuffer_object")) {
		suffix = "";
	} else if(strstr(ext, "GL_EXT_framebuffer_object")) {
		suffix = "EXT";
	} else {
		return false;
	}
	// For example, "glBindFramebuffer" becomes "glBindFramebufferEXT" under the EXT extension.
	// Each temporary string lives until load returns, which is as long as its c_str is used.
	auto with_suffix = [suffix](const char *name) { return std::string(name) + suffix; };
	bool ok = load(glGenFramebuffers, with_suffix("glGenFramebuffers").c_str());
	ok &= load(glDeleteFramebuffers, with_suffix("glDeleteFramebuffers").c_str());
	ok &= load(glBindFramebuffer, with_suffix("glBindFramebuffer").c_str());
	ok &= load(glFramebufferTexture2D, with_suffix("glFramebufferTexture2D").c_str());
	ok &= load(glCheckFramebufferStatus, with_suffix("glCheckFramebufferStatus").c_str());
	return ok;
}

bool load_arb_framebuffer_objects()
{
	const char *ext = (const char*)glGetString(GL_EXTENSIONS);
	// Requires the ARB extension itself, so load_framebuffer_objects will have picked the
	// unsuffixed names; with only the EXT extension the result is false.
	if(!ext || !strstr(ext, "GL_ARB_framebuffer_object") || !load_framebuffer_objects()) {
		return false;
	}
	// Renderbuffer and blit entry points are looked up only under their unsuffixed names.
	bool ok = load(glGenRenderbuffers, "glGenRenderbuffers");
	ok &= load(glDeleteRenderbuffers, "glDeleteRenderbuffers");
	ok &= load(glBindRenderbuffer, "glBindRenderbuffer");
	ok &= load(glRenderbufferStorage, "glRenderbufferStorage");
	ok &= load(glFramebufferRenderbuffer, "glFramebufferRenderbuffer");
	ok &= load(glBlitFramebuffer, "glBlitFramebuffer");
	return ok;
}

void load_extension_groups(const SysCaps &caps)
{
	if(caps.vertex_buffers) {
		// The loaders' results are not checked here; a missing entry point stays null.
		load_vertex_buffers();
	}
	// Either assembly-program capability loads the whole shared group.
	if(caps.vertex_program_asm || caps.fragment_program_asm) {
		load_asm_programs();
	}
	if(caps.shader_objects) {
		load_shader_objects();
	}
	if(caps.point_params) {
		load_point_parameters();
	}
}

}  // namespace glext
