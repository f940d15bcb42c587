// The shader manager: compiles GLSL shader sources once and shares the
// shader objects by name (the file name for shader files). The manager owns
// every shader it hands out; destroy_shaders deletes them at graphics
// shutdown. A shader is its shader-object handle; 0 means none and is what
// every failure returns.
//
// Needs the GL context current; main thread only.
#ifndef QUELMAR_SHADERS_H_
#define QUELMAR_SHADERS_H_

#include <set>
#include <string>

// Shader kinds: the OpenGL shader types.
const int SHADER_KIND_VERTEX = 0x8B31;
const int SHADER_KIND_PIXEL = 0x8B30;

// Creates the table if it does not exist.
void init_sdr_man();

// Compiles source text of the given kind and registers it under name (a
// null name gets a unique one). Returns the handle, or 0 after logging the
// compiler's message or the missing capability.
unsigned int add_shader_string(const char *code, int kind, const char *name = 0);

// Compiles a shader file, registered under its path. Returns 0 after
// logging when it cannot be read or compiled.
unsigned int add_shader_file(const char *path, int kind);

// A variant of a shader file compiled with the preprocessor macro defined
// (after the #version line), registered under "path#macro": one source for
// two related programs. Returns 0 without a message when the file does not
// mention the macro, and 0 after logging when it cannot be read or compiled.
unsigned int get_shader_variant(const char *path, int kind, const char *macro);

// True when the shader file's text contains word (a macro or a marker in a
// comment); false also when the file cannot be read.
bool shader_mentions(const char *path, const char *word);

// The shader registered under path, else add_shader_file(path, kind). The
// kind is not part of the key. Returns 0 on failure; a failed file is not
// registered, so a later request tries again.
unsigned int get_shader(const char *path, int kind);
// With stand-ins on, a shader file that cannot be read or compiled is
// registered under its path with a stand-in that draws magenta, after
// the compiler's message and one naming the stand-in: a show being worked
// on keeps running, and fixing the file takes it up. Off at start.
void set_shader_stand_ins(bool enable);
// The files whose stand-in is in use now.
const std::set<std::string> &shader_stand_in_files();

// Compiles the shader file registered under path again and relinks every
// program that uses it. Returns 1 when all took the new source, 0 when no
// shader is registered under path, and -1 when the file does not compile
// (the previous shader stays everywhere) or some program does not link
// with it (that program keeps the previous one); the compiler's or
// linker's log is logged with the path.
int reload_shader_file(const char *path);
// Deletes every registered shader and empties the manager; a later request
// starts a new table.
void destroy_shaders();

#endif  // QUELMAR_SHADERS_H_
