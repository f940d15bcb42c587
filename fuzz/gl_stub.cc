// The texture calls the readers reach, for running them without an OpenGL
// context: definitions in the program take precedence over libGL's, so
// textures get names and pixels go nowhere.
#include <string.h>

#include <GL/gl.h>

namespace {
GLuint next_name = 1;
}

extern "C" {

void glGenTextures(GLsizei n, GLuint *names)
{
	for(GLsizei i = 0; i < n; i++) {
		names[i] = next_name++;
	}
}

void glDeleteTextures(GLsizei, const GLuint *) {}
void glBindTexture(GLenum, GLuint) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTexImage1D(GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const void *) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *) {}
void glGetTexImage(GLenum, GLint, GLenum, GLenum, void *) {}
GLenum glGetError() { return GL_NO_ERROR; }

}  // extern "C"
