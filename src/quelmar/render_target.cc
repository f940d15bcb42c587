#include "quelmar/render_target.h"

#include <vector>

#include <GL/gl.h>

#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"

namespace {

std::vector<Texture*> rt_stack;       // the current target last
std::vector<CubeMapFace> face_stack;  // one entry per cube map on rt_stack

// Copies the lower-left corner of the frame buffer, the target's own size,
// into level 0 of its 2D image or of the cube face.
void copy_frame_to(Texture *tex, CubeMapFace face)
{
	bool cube = tex->get_type() == TEX_DIM_CUBE;
	set_texture(0, tex);
	glCopyTexSubImage2D(cube ? (GLenum)face : GL_TEXTURE_2D, 0, 0, 0, 0, 0,
			tex->buffer.width, tex->buffer.height);
}

}  // namespace

void set_render_target(Texture *tex, CubeMapFace face)
{
	Texture *prev = rt_stack.empty() ? 0 : rt_stack.back();
	CubeMapFace prev_face = face_stack.empty() ? CUBE_FACE_PX : face_stack.back();

	if(tex == prev) return;

	if(prev) {
		copy_frame_to(prev, prev_face);
	}

	if(tex) {
		if(tex->get_type() == TEX_DIM_CUBE) {
			set_viewport(0, 0, tex->buffer.width, tex->buffer.height);
			face_stack.push_back(face);
		}
		rt_stack.push_back(tex);
		return;
	}

	rt_stack.pop_back();
	if(prev->get_type() == TEX_DIM_CUBE) {
		face_stack.pop_back();
		if(rt_stack.empty()) {
			const GraphicsInitParameters *gp = get_graphics_init_parameters();
			set_viewport(0, 0, gp->x, gp->y);
		} else {
			Texture *top = rt_stack.back();
			set_viewport(0, 0, top->buffer.width, top->buffer.height);
		}
	}
}

Texture *get_render_target()
{
	return rt_stack.empty() ? 0 : rt_stack.back();
}

int get_render_target_depth()
{
	return (int)rt_stack.size();
}
