#include "quelmar/reduced_draw.h"

#include <math.h>

#include <GL/gl.h>

#include "quelmar/draw.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"
#include "quelmar/sys_caps.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

// Looked for once: -1 not yet, then 0 or 1.
int have_fbo = -1;

bool framebuffer_objects()
{
	if(have_fbo < 0) {
		have_fbo = quelmar_state::sys_caps.non_power_of_two_textures &&
				glext::load_framebuffer_objects() ? 1 : 0;
	}
	return have_fbo == 1;
}

}  // namespace

ReducedDraw::~ReducedDraw()
{
	free_target();
}

void ReducedDraw::free_target()
{
	if(fbo) {
		glext::glDeleteFramebuffers(1, &fbo);
		fbo = 0;
	}
	if(tex) {
		delete_texture(tex);
		delete tex;
		tex = 0;
	}
}

bool ReducedDraw::make_target(int w, int h)
{
	if(tex && tex->buffer.width == w && tex->buffer.height == h) return true;
	free_target();

	tex = new Texture(w, h, TEX_DIM_2D);
	glBindTexture(GL_TEXTURE_2D, tex->get_tex_id());
	// Stretched over the frame, the edges must not wrap round.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	// Stored in R, G, B, A order: drawn into by a GLSL program, a texture
	// stored B, G, R, A (as images are uploaded) comes out with red and
	// blue swapped on Mesa's software rasterizer.
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0);
	glBindTexture(GL_TEXTURE_2D, 0);

	glext::glGenFramebuffers(1, &fbo);
	glext::glBindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
	glext::glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
			tex->get_tex_id(), 0);
	bool complete = glext::glCheckFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
	glext::glBindFramebuffer(GL_FRAMEBUFFER_EXT, frame_framebuffer());
	if(!complete) {
		free_target();
		have_fbo = 0;
	}
	return complete;
}

bool ReducedDraw::begin(float scale)
{
	if(!(scale < 1.0f) || scale <= 0.0f || !framebuffer_objects()) return false;

	glGetIntegerv(GL_VIEWPORT, viewport);
	int w = (int)ceilf(viewport[2] * scale), h = (int)ceilf(viewport[3] * scale);
	if(w < 1 || h < 1 || !make_target(w, h)) return false;

	glext::glBindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
	glViewport(0, 0, w, h);
	glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	return true;
}

void ReducedDraw::end()
{
	glext::glBindFramebuffer(GL_FRAMEBUFFER_EXT, frame_framebuffer());
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ReducedDraw::add_to_frame(bool over_black)
{
	end();

	// The texture as it is, added: no lighting, depth, second unit or
	// texture matrix in the way.
	set_zbuffering(false);
	if(over_black) {
		set_color_write(true, true, true, false);
	} else {
		set_alpha_blending(true);
		set_blend_func(BLEND_ONE, BLEND_ONE);
	}
	disable_texture_unit(1);
	set_texture(0, tex);
	enable_texture_unit(0);
	set_texture_unit_color(0, TOP_REPLACE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
	set_texture_unit_alpha(0, TOP_REPLACE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
	select_texture_unit(0);
	glMatrixMode(GL_TEXTURE);
	glPushMatrix();
	glLoadIdentity();

	draw_scr_quad(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));

	glMatrixMode(GL_TEXTURE);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	disable_texture_unit(0);
	set_alpha_blending(false);
	if(over_black) set_color_write(true, true, true, true);
	set_zbuffering(true);
}
