// Render targets. Rendering goes to the frame buffer; a texture made the
// render target receives a copy of the frame buffer when it stops being the
// current target (when another is pushed on top of it or when it is
// popped). Targets form a stack whose empty state means the screen; callers
// pair every push with a pop within a frame. A caller that has no use for
// the picture on the frame buffer may have it drawn straight into the
// texture instead, sparing the copy.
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

// Pushes a 2D tex as the current target like set_render_target, but where
// the driver allows (frame buffer objects whose attachments may differ in
// size) and the stack is empty, drawing goes straight into the texture's
// lower-left frame-sized corner and the frame buffer is left as it was;
// a pop then copies nothing. The texture ends up as a copy would leave it.
// A target pushed on top meanwhile starts from the frame buffer holding
// what was drawn, as usual. Returns whether drawing goes straight in.
bool set_render_target_direct(Texture *tex);

// Forgets the stack and frees what direct drawing made; for when the GL
// context goes.
void release_render_targets();

// The current target, null when drawing goes to the screen.
Texture *get_render_target();
// The number of targets on the stack.
int get_render_target_depth();

#endif  // QUELMAR_RENDER_TARGET_H_
