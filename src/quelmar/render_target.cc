#include "quelmar/render_target.h"

#include <vector>

#include <GL/gl.h>

#include "quelmar/frame_buffer.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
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

// A 2D target drawn into directly: a frame buffer object with the texture
// as its colour and a depth and stencil buffer of the frame's size, so that
// drawing and clears cover only what a copy of the frame would bring. Only
// ever at the bottom of the stack.
struct DirectTarget {
	int support = -1;  // not looked for yet, then 0 or 1
	unsigned int fbo = 0, depth = 0;
	int w = 0, h = 0;  // the depth buffer's size
	Texture *tex = 0;  // on the stack now, or null
};
DirectTarget direct;

bool direct_supported()
{
	if(direct.support < 0) direct.support = glext::load_arb_framebuffer_objects() ? 1 : 0;
	return direct.support == 1;
}

bool attach_direct(Texture *tex)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(!direct.fbo) glext::glGenFramebuffers(1, &direct.fbo);
	if(!direct.depth || direct.w != gp->x || direct.h != gp->y) {
		if(!direct.depth) glext::glGenRenderbuffers(1, &direct.depth);
		glext::glBindRenderbuffer(GL_RENDERBUFFER, direct.depth);
		glext::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, gp->x, gp->y);
		glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
		direct.w = gp->x;
		direct.h = gp->y;
	}
	glext::glBindFramebuffer(GL_FRAMEBUFFER, direct.fbo);
	glext::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
			tex->get_tex_id(), 0);
	glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
			GL_RENDERBUFFER, direct.depth);
	if(glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
		glext::glBindFramebuffer(GL_FRAMEBUFFER, frame_framebuffer());
		direct.support = 0;
		return false;
	}
	return true;
}

// Copies the frame's size of one frame buffer to the other: colour, and
// depth and stencil where their formats allow (a blit that cannot copy
// them copies nothing, hence two).
void blit(unsigned int from, unsigned int to)
{
	glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
	glext::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
	glext::glBlitFramebuffer(0, 0, direct.w, direct.h, 0, 0, direct.w, direct.h,
			GL_COLOR_BUFFER_BIT, GL_NEAREST);
	glext::glBlitFramebuffer(0, 0, direct.w, direct.h, 0, 0, direct.w, direct.h,
			GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
	glext::glBindFramebuffer(GL_FRAMEBUFFER, to);
}

}  // namespace

bool set_render_target_direct(Texture *tex)
{
	if(!tex || tex->get_type() != TEX_DIM_2D || !rt_stack.empty() || !direct_supported() ||
			!attach_direct(tex)) {
		set_render_target(tex);
		return false;
	}
	direct.tex = tex;
	rt_stack.push_back(tex);
	return true;
}

void release_render_targets()
{
	if(direct.tex) glext::glBindFramebuffer(GL_FRAMEBUFFER, frame_framebuffer());
	if(direct.fbo) glext::glDeleteFramebuffers(1, &direct.fbo);
	if(direct.depth) glext::glDeleteRenderbuffers(1, &direct.depth);
	direct = DirectTarget();
	rt_stack.clear();
	face_stack.clear();
}

void set_render_target(Texture *tex, CubeMapFace face)
{
	Texture *prev = rt_stack.empty() ? 0 : rt_stack.back();
	CubeMapFace prev_face = face_stack.empty() ? CUBE_FACE_PX : face_stack.back();

	if(tex == prev) return;

	if(prev && prev == direct.tex) {
		// Back to the frame buffer, which gets what was drawn, as the
		// frame buffer would have held it, when another target draws on.
		if(tex) {
			blit(direct.fbo, frame_framebuffer());
		} else {
			glext::glBindFramebuffer(GL_FRAMEBUFFER, frame_framebuffer());
		}
	} else if(prev) {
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
	if(prev == direct.tex) {
		direct.tex = 0;
	} else if(!rt_stack.empty() && rt_stack.back() == direct.tex) {
		// The direct target is current again, with what was drawn since.
		blit(frame_framebuffer(), direct.fbo);
	}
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
