// OpenGL extension entry points, looked up at run time. Each pointer is
// named after its entry point without the "ARB" suffix and stays null until
// its group is loaded; callers consult the matching capability of
// quelmar_state::sys_caps first.
#ifndef QUELMAR_GLEXT_H_
#define QUELMAR_GLEXT_H_

#include <GL/gl.h>
#include <GL/glext.h>

struct SysCaps;

namespace glext {

// multitexturing
extern PFNGLACTIVETEXTUREARBPROC glActiveTexture;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTexture;
// Loaded with the two above, but not needed for multitexturing: without it
// immediate-mode drawing gives coordinates to unit 0 only.
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2f;

// transpose-matrix loading
extern PFNGLLOADTRANSPOSEMATRIXFARBPROC glLoadTransposeMatrixf;

// vertex buffer objects
extern PFNGLBINDBUFFERARBPROC glBindBuffer;
extern PFNGLBUFFERDATAARBPROC glBufferData;
extern PFNGLDELETEBUFFERSARBPROC glDeleteBuffers;
extern PFNGLISBUFFERARBPROC glIsBuffer;
extern PFNGLMAPBUFFERARBPROC glMapBuffer;
extern PFNGLUNMAPBUFFERARBPROC glUnmapBuffer;
extern PFNGLGENBUFFERSARBPROC glGenBuffers;

// assembly vertex and fragment programs
extern PFNGLBINDPROGRAMARBPROC glBindProgram;
extern PFNGLGENPROGRAMSARBPROC glGenPrograms;
extern PFNGLDELETEPROGRAMSARBPROC glDeletePrograms;
extern PFNGLPROGRAMSTRINGARBPROC glProgramString;

// GLSL shader objects
extern PFNGLDELETEOBJECTARBPROC glDeleteObject;
extern PFNGLATTACHOBJECTARBPROC glAttachObject;
extern PFNGLDETACHOBJECTARBPROC glDetachObject;
extern PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameteriv;
extern PFNGLGETINFOLOGARBPROC glGetInfoLog;
extern PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObject;
extern PFNGLLINKPROGRAMARBPROC glLinkProgram;
extern PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObject;
extern PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObject;
extern PFNGLSHADERSOURCEARBPROC glShaderSource;
extern PFNGLCOMPILESHADERARBPROC glCompileShader;
extern PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocation;
extern PFNGLGETACTIVEUNIFORMARBPROC glGetActiveUniform;
extern PFNGLUNIFORM1IARBPROC glUniform1i;
extern PFNGLUNIFORM1FARBPROC glUniform1f;
extern PFNGLUNIFORM2FARBPROC glUniform2f;
extern PFNGLUNIFORM3FARBPROC glUniform3f;
extern PFNGLUNIFORM4FARBPROC glUniform4f;
extern PFNGLUNIFORMMATRIX3FVARBPROC glUniformMatrix3fv;
extern PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fv;

// point parameters
extern PFNGLPOINTPARAMETERFARBPROC glPointParameterf;
extern PFNGLPOINTPARAMETERFVARBPROC glPointParameterfv;

// frame buffer objects (GL_ARB_framebuffer_object or its EXT forerunner,
// whose entry points take the same arguments)
extern PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffers;
extern PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebuffer;
extern PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2D;
extern PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatus;
// Only with GL_ARB_framebuffer_object, whose attachments may differ in size
// (drawing then covers the smallest).
extern PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
extern PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;
extern PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
extern PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
extern PFNGLBLITFRAMEBUFFERPROC glBlitFramebuffer;

// Loaders; each needs a current GL context and returns true when every
// entry point of its group was found (those found are kept either way).
bool load_multitexture();
bool load_transpose_matrix();
bool load_vertex_buffers();
bool load_asm_programs();
bool load_shader_objects();
bool load_point_parameters();
// Not among the capabilities: only looked for by code that can do without
// frame buffer objects.
bool load_framebuffer_objects();
// The ARB group in full, renderbuffers and blits included; false where the
// driver has only the EXT forerunner or none.
bool load_arb_framebuffer_objects();

// Loads the groups after the first two, each under its capability, in the
// order above.
void load_extension_groups(const SysCaps &caps);

}  // namespace glext

#endif  // QUELMAR_GLEXT_H_
