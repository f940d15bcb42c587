// For in-process OpenGL tests: a private working directory under /tmp
// (made current, so files the test writes land there) with the log file
// inside it, and a window with a GL context on it.
#ifndef TEST_SUPPORT_GL_SCRATCH_H_
#define TEST_SUPPORT_GL_SCRATCH_H_

#include <string>

struct GraphicsInitParameters;

// Makes a fresh directory, changes into it, points the log file there and
// opens a w x h window. Returns false (after printing why) on failure.
bool open_gl_scratch(int w, int h, std::string *dir = 0);
// The same with the window the parameters ask for.
bool open_gl_scratch_with(const GraphicsInitParameters &gip, std::string *dir = 0);

// Closes the graphics context, returns to the previous working directory
// and removes the scratch directory.
void close_gl_scratch();

// Writes text to a file in the current directory.
void write_text(const std::string &fname, const std::string &text);

#endif  // TEST_SUPPORT_GL_SCRATCH_H_
