#include "quelmar/frame_buffer.h"

#include <math.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"

namespace {

struct BoxedFrame {
	unsigned int fbo = 0, color = 0, depth = 0;
	FrameRect rect = {0, 0, 0, 0};  // where it lies in the window
	int win_w = 0, win_h = 0;
};
BoxedFrame boxed;

const float boxed_aspect = 4.0f / 3.0f;

void free_buffers()
{
	if(boxed.fbo) glext::glDeleteFramebuffers(1, &boxed.fbo);
	if(boxed.color) glext::glDeleteRenderbuffers(1, &boxed.color);
	if(boxed.depth) glext::glDeleteRenderbuffers(1, &boxed.depth);
	boxed.fbo = boxed.color = boxed.depth = 0;
}

unsigned int make_storage(GLenum format, int w, int h)
{
	unsigned int rb = 0;
	glext::glGenRenderbuffers(1, &rb);
	glext::glBindRenderbuffer(GL_RENDERBUFFER, rb);
	glext::glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
	glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
	return rb;
}

}  // namespace

FrameRect fit_frame_in_window(int win_w, int win_h, float aspect)
{
	FrameRect r = {0, 0, win_w, win_h};
	if(win_w <= 0 || win_h <= 0 || !(aspect > 0.0f)) return r;
	if(win_w > win_h * aspect) {
		r.w = (int)lroundf(win_h * aspect);
	} else {
		r.h = (int)lroundf(win_w / aspect);
	}
	r.x = (win_w - r.w) / 2;
	r.y = (win_h - r.h) / 2;
	return r;
}

bool use_boxed_frame(int win_w, int win_h)
{
	GraphicsInitParameters *gp = get_graphics_init_parameters();
	FrameRect r = fit_frame_in_window(win_w, win_h, boxed_aspect);
	boxed.win_w = win_w;
	boxed.win_h = win_h;
	if(r.w == win_w && r.h == win_h) {
		release_boxed_frame();
		gp->x = win_w;
		gp->y = win_h;
		return true;
	}

	free_buffers();
	if(!glext::load_arb_framebuffer_objects()) {
		warning("no frame buffer objects: the picture fills the window instead of keeping to 4:3");
		gp->x = win_w;
		gp->y = win_h;
		return false;
	}
	boxed.color = make_storage(GL_RGBA8, r.w, r.h);
	boxed.depth = make_storage(GL_DEPTH24_STENCIL8, r.w, r.h);
	glext::glGenFramebuffers(1, &boxed.fbo);
	glext::glBindFramebuffer(GL_FRAMEBUFFER, boxed.fbo);
	glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, boxed.color);
	glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
			boxed.depth);
	if(glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
		glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
		free_buffers();
		warning("could not make a 4:3 frame buffer: the picture fills the window");
		gp->x = win_w;
		gp->y = win_h;
		return false;
	}
	boxed.rect = r;
	gp->x = r.w;
	gp->y = r.h;
	glViewport(0, 0, r.w, r.h);
	info("the 4:3 picture is %dx%d in the middle of the %dx%d window", r.w, r.h, win_w, win_h);
	return true;
}

void release_boxed_frame()
{
	if(!boxed.fbo) return;
	glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
	free_buffers();
}

unsigned int frame_framebuffer()
{
	return boxed.fbo;
}

int window_width()
{
	return boxed.fbo ? boxed.win_w : get_graphics_init_parameters()->x;
}

int window_height()
{
	return boxed.fbo ? boxed.win_h : get_graphics_init_parameters()->y;
}

void present_frame()
{
	if(!boxed.fbo) return;
	// The state the bars' clear touches is put back afterwards (not through
	// the attribute stack, which would restore the frame buffer object's
	// draw buffer onto the window's).
	GLfloat clear_col[4];
	GLboolean mask[4];
	GLint viewport[4];
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_col);
	glGetBooleanv(GL_COLOR_WRITEMASK, mask);
	glGetIntegerv(GL_VIEWPORT, viewport);
	GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

	glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDisable(GL_SCISSOR_TEST);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glViewport(0, 0, boxed.win_w, boxed.win_h);
	glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, boxed.fbo);
	const FrameRect &r = boxed.rect;
	glext::glBlitFramebuffer(0, 0, r.w, r.h, r.x, r.y, r.x + r.w, r.y + r.h,
			GL_COLOR_BUFFER_BIT, GL_NEAREST);
	// What reads the frame now (a video's read-back) sees the window.
	glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

	glClearColor(clear_col[0], clear_col[1], clear_col[2], clear_col[3]);
	glColorMask(mask[0], mask[1], mask[2], mask[3]);
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	if(scissor) glEnable(GL_SCISSOR_TEST);
}

void present_done()
{
	if(boxed.fbo) glext::glBindFramebuffer(GL_FRAMEBUFFER, boxed.fbo);
}
