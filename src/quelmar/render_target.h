// Render targets. Rendering always goes to the frame buffer; a texture
// made the render target receives a copy of the frame buffer when it
// stops being the current target (when another is pushed on top of it or
// when it is popped). Targets form a stack whose empty state means the
// screen; callers pair every push with a pop within a frame.
//
// All functions need the GL context current and run on the main thread.
#ifndef QUELMAR_RENDER_TARGET_H_
#define QUELMAR_RENDER_TARGET_H_

#include "quelmar/texture.h"

// Pushes tex as the current target (for a cube map, its face: the viewport
// becomes the cube's size), or pops the current one with a null tex. The
// target that stops being current first receives the frame buffer. Nothing
// happens when tex is already the current target, so a null tex with an
// empty stack does nothing.
void set_render_target(Texture *tex, CubeMapFace face = CUBE_FACE_PX);

// The current target, null when drawing goes to the screen.
Texture *get_render_target();
// The number of targets on the stack.
int get_render_target_depth();

#endif  // QUELMAR_RENDER_TARGET_H_
