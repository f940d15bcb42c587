/*
 * Keeps one file-wide frame record, set up by use_frame and read by presenting and the size
 * queries. use_frame sizes the frame through capped_frame_size and fit_frame_in_window, then
 * either draws into the window or builds a frame buffer object. That object has a depth-stencil
 * renderbuffer and a colour target: a renderbuffer when the frame is exactly its rectangle, a
 * linear-filtered texture when it is smaller. A nonzero fbo is the test, in every function here,
 * for a frame being in force. Each frame calls present_frame before the swap and present_done
 * after it.
 */
#include "quelmar/frame_buffer.h"

#include <math.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"

namespace {

struct BoxedFrame {
	// Nonzero only while a frame buffer object is in force; only one of color and color_tex is
	// made, depending on whether the frame is scaled.
	unsigned int fbo = 0, color = 0, depth = 0;
	unsigned int color_tex = 0;     // the colour as a texture, for a frame scaled up
	FrameRect rect = {0, 0, 0, 0};  // where it lies in the window
	int w = 0, h = 0;               // its own size: rect's, or smaller under a cap
	// The window's size, stored by every use_frame call, including those that end up drawing into
	// the window.
	int win_w = 0, win_h = 0;
};
BoxedFrame boxed;

const float boxed_aspect = 4.0f / 3.0f;

// Deletes whichever objects exist and zeroes every handle, so a second call deletes nothing. It
// does not unbind, so a caller that may still have the object bound binds 0 first.
void free_buffers()
{
	if(boxed.fbo) glext::glDeleteFramebuffers(1, &boxed.fbo);
	if(boxed.color) glext::glDeleteRenderbuffers(1, &boxed.color);
	if(boxed.color_tex) glDeleteTextures(1, &boxed.color_tex);
	boxed.color_tex = 0;
	if(boxed.depth) glext::glDeleteRenderbuffers(1, &boxed.depth);
	boxed.fbo = boxed.color = boxed.depth = 0;
}

// Allocates a renderbuffer of the given format and unbinds it, so later renderbuffer calls cannot
// change its storage.
unsigned int make_storage(GLenum format, int w, int h)
{
	unsigned int rb = 0;
	glext::glGenRenderbuffers(1, &rb);
	glext::glBindRenderbuffer(GL_RENDERBUFFER, rb);
	glext::glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
	glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
	return rb;
}

// The frame's texture stretched over r, filtered, with the fixed-function
// pipeline; every state it touches is put back.
void draw_scaled_frame(const FrameRect &r)
{
	// The program and active texture unit are read here and set back after the attribute pop, so
	// whatever shader state the caller had survives.
	GLint program = 0, active = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	if(program && glext::glUseProgramObject) glext::glUseProgramObject(0);
	if(glext::glActiveTexture) glext::glActiveTexture(GL_TEXTURE0);
	glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_LIGHTING);
	glDisable(GL_CULL_FACE);
	glDisable(GL_ALPHA_TEST);
	glDisable(GL_FOG);
	glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, boxed.color_tex);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
	glMatrixMode(GL_TEXTURE);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
	// With all three matrices at identity, the quad from -1 to 1 fills exactly the viewport r, and
	// texture coordinates 0 to 1 stretch the whole frame over it.
	glViewport(r.x, r.y, r.w, r.h);
	glColor4f(1, 1, 1, 1);
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0);
	glVertex2f(-1, -1);
	glTexCoord2f(1, 0);
	glVertex2f(1, -1);
	glTexCoord2f(1, 1);
	glVertex2f(1, 1);
	glTexCoord2f(0, 1);
	glVertex2f(-1, 1);
	glEnd();
	glMatrixMode(GL_TEXTURE);
	glPopMatrix();
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
	glPopAttrib();
	if(glext::glActiveTexture) glext::glActiveTexture(active);
	if(program && glext::glUseProgramObject) glext::glUseProgramObject(program);
}

}  // namespace

FrameRect fit_frame_in_window(int win_w, int win_h, float aspect)
{
	FrameRect r = {0, 0, win_w, win_h};
	// A zero or negative window, or an aspect that is not above 0 (NaN included), gives the whole
	// window.
	if(win_w <= 0 || win_h <= 0 || !(aspect > 0.0f)) return r;
	// The window is wider than the aspect, so height is kept and width shrinks. 1920x1080 at 4:3
	// gives w 1440, x 240, y 0; 800x1000 gives h 600, x 0, y 200.
	if(win_w > win_h * aspect) {
		r.w = (int)lroundf(win_h * aspect);
	} else {
		r.h = (int)lroundf(win_w / aspect);
	}
	r.x = (win_w - r.w) / 2;
	r.y = (win_h - r.h) / 2;
	return r;
}

void capped_frame_size(int win_w, int win_h, bool keep_4_3, long max_pixels, int *w, int *h)
{
	FrameRect r = keep_4_3 ? fit_frame_in_window(win_w, win_h, boxed_aspect) : FrameRect{0, 0, win_w, win_h};
	*w = r.w;
	*h = r.h;
	// No cap when max_pixels is 0 or less, or when the frame already fits under it.
	if(max_pixels <= 0 || r.w <= 0 || r.h <= 0 || (long)r.w * r.h <= max_pixels) return;
	// Scales both sides by the square root, so the area drops to max_pixels and the shape holds.
	// 1440x1080 with a cap of 400000 gives scale 0.5072 and 730x547, that is 399310 pixels;
	// flooring keeps the product under the cap.
	double scale = sqrt((double)max_pixels / ((double)r.w * r.h));
	*w = (int)floor(r.w * scale);
	*h = (int)floor(r.h * scale);
	if(*w < 1) *w = 1;
	if(*h < 1) *h = 1;
}

bool use_boxed_frame(int win_w, int win_h)
{
	return use_frame(win_w, win_h, true, 0);
}

bool use_frame(int win_w, int win_h, bool keep_4_3, long max_pixels)
{
	GraphicsInitParameters *gp = get_graphics_init_parameters();
	FrameRect r = keep_4_3 ? fit_frame_in_window(win_w, win_h, boxed_aspect) : FrameRect{0, 0, win_w, win_h};
	int fw, fh;
	capped_frame_size(win_w, win_h, keep_4_3, max_pixels, &fw, &fh);
	boxed.win_w = win_w;
	boxed.win_h = win_h;
	// The frame is the whole window, with no 4:3 box and no cap, so no buffer object is needed.
	if(fw == win_w && fh == win_h) {
		release_boxed_frame();
		gp->x = win_w;
		gp->y = win_h;
		return true;
	}

	free_buffers();
	const char *what = fw == r.w && fh == r.h ? "keeping to 4:3" : "drawn at fewer pixels";
	if(!glext::load_arb_framebuffer_objects()) {
		warning("no frame buffer objects: the picture fills the window instead of %s", what);
		gp->x = win_w;
		gp->y = win_h;
		return false;
	}
	// The frame is smaller than its place in the window, so it must be stretched when it is
	// presented.
	bool scaled = fw != r.w || fh != r.h;
	boxed.depth = make_storage(GL_DEPTH24_STENCIL8, fw, fh);
	glext::glGenFramebuffers(1, &boxed.fbo);
	glext::glBindFramebuffer(GL_FRAMEBUFFER, boxed.fbo);
	if(scaled) {
		// A frame scaled up is laid on the window as a filtered texture: a
		// scaling blit takes a software renderer's slow path.
		glGenTextures(1, &boxed.color_tex);
		glBindTexture(GL_TEXTURE_2D, boxed.color_tex);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0);
		glBindTexture(GL_TEXTURE_2D, 0);
		glext::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, boxed.color_tex, 0);
	} else {
		boxed.color = make_storage(GL_RGBA8, fw, fh);
		glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, boxed.color);
	}
	glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
			boxed.depth);
	// On failure everything is unbound and freed, so the window is drawn into at its own size.
	if(glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
		glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
		free_buffers();
		warning("could not make a frame buffer: the picture fills the window instead of %s", what);
		gp->x = win_w;
		gp->y = win_h;
		return false;
	}
	// On success the object stays bound for drawing, and the viewport and parameters take the
	// frame's size.
	boxed.rect = r;
	boxed.w = fw;
	boxed.h = fh;
	gp->x = fw;
	gp->y = fh;
	glViewport(0, 0, fw, fh);
	if(fw == r.w && fh == r.h) {
		info("the 4:3 picture is %dx%d in the middle of the %dx%d window", r.w, r.h, win_w, win_h);
	} else {
		info("the picture is drawn at %dx%d and scaled up to %dx%d in the %dx%d window",
				fw, fh, r.w, r.h, win_w, win_h);
	}
	return true;
}

void release_boxed_frame()
{
	// Binding 0 before deleting makes the window the target again.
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
	// While a frame is in force the parameters hold the frame's size, so the stored window size is
	// returned instead.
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

	// Scissor off, a full colour mask and the window's viewport make the black clear cover the
	// whole window; what the frame does not overlay stays as the bars.
	glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDisable(GL_SCISSOR_TEST);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glViewport(0, 0, boxed.win_w, boxed.win_h);
	glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	const FrameRect &r = boxed.rect;
	if(boxed.color_tex) {
		draw_scaled_frame(r);
	} else {
		// A frame of the rectangle's size goes texel for pixel.
		glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, boxed.fbo);
		glext::glBlitFramebuffer(0, 0, boxed.w, boxed.h, r.x, r.y, r.x + r.w, r.y + r.h,
				GL_COLOR_BUFFER_BIT, GL_NEAREST);
	}
	// What reads the frame now (a video's read-back) sees the window.
	glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

	glClearColor(clear_col[0], clear_col[1], clear_col[2], clear_col[3]);
	glColorMask(mask[0], mask[1], mask[2], mask[3]);
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	if(scissor) glEnable(GL_SCISSOR_TEST);
}

// Restores the frame as the draw target that present_frame left at the window.
void present_done()
{
	if(boxed.fbo) glext::glBindFramebuffer(GL_FRAMEBUFFER, boxed.fbo);
}
