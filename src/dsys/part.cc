#include "dsys/part.h"

#include <stdlib.h>
#include <string.h>

#include <GL/gl.h>

#include <math.h>

#include "dsys/dsys.h"
#include "gfx/color.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/quality.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/texture.h"

namespace dsys {

namespace {

// The share of the frame's size, each way, at which a part drawing
// straight into its target draws at fast quality: half the pixels.
const float reduced_target_scale = 0.7071f;

char *copy_name(const char *name)
{
	return name ? strdup(name) : 0;
}

}  // namespace

Part::Part(const char *name)
	: name(copy_name(name)), start_time(0), time(0), target(RT_FB), clear(false),
	  frame_cleared_next(false)
{
}

Part::~Part()
{
	forget_part(this);
	free(name);
}

void Part::set_clear(bool enable)
{
	clear = enable;
}

void Part::start()
{
	start_time = get_demo_time();
}

void Part::stop()
{
}

void Part::set_target(RenderTarget target)
{
	this->target = target;
}

void Part::update_graphics()
{
	pre_draw();
	draw_part();
	post_draw();
}

void Part::set_name(const char *name)
{
	char *old = this->name;
	this->name = copy_name(name);
	free(old);
}

bool Part::operator<(const Part &other) const
{
	if(!name) return other.name != 0;
	if(!other.name) return false;
	return strcmp(name, other.name) < 0;
}

// A 2D render target leaves the viewport alone: the part draws to the
// frame buffer and post_draw copies what lies in the target's size.
void Part::pre_draw()
{
	if(target != RT_FB && tex[target]) {
		// A part that clears, followed by one that clears the frame again,
		// leaves nothing on the frame that anyone sees: it may draw
		// straight into its target.
		const GraphicsInitParameters *gp = get_graphics_init_parameters();
		int w = gp->x, h = gp->y;
		if(clear && frame_cleared_next && set_render_target_direct(tex[target]) && fast_quality()) {
			// At fast quality such a target is drawn at half the pixels;
			// the effects that read it scale it up, filtered.
			w = (int)ceilf(gp->x * reduced_target_scale);
			h = (int)ceilf(gp->y * reduced_target_scale);
			set_viewport(0, 0, w, h);
			set_drawing_scale((float)h / gp->y);
		} else if(!(clear && frame_cleared_next)) {
			set_render_target(tex[target], CUBE_FACE_PX);
		}
		set_target_picture_size(target, w, h);
	}
	if(clear) {
		::clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0, 0);
	}
	time = get_demo_time() - start_time;
}

void Part::advance(unsigned long)
{
}

bool Part::drawn_area(int *) const
{
	return false;
}

// A target whose part cleared the frame first holds only what the part drew
// there; effects reading the target may then leave the rest alone.
void Part::post_draw()
{
	if(target != RT_FB && tex[target]) {
		int rect[4];
		float scale = drawing_scale();
		if(clear && drawn_area(rect)) {
			if(scale != 1.0f) {
				// From the reduced picture's pixels to the frame's, rounded out.
				int x0 = (int)floorf(rect[0] / scale) - 1, y0 = (int)floorf(rect[1] / scale) - 1;
				int x1 = (int)ceilf((rect[0] + rect[2]) / scale) + 1;
				int y1 = (int)ceilf((rect[1] + rect[3]) / scale) + 1;
				rect[0] = x0;
				rect[1] = y0;
				rect[2] = x1 - x0;
				rect[3] = y1 - y0;
			}
			set_target_drawn_area(target, rect);
		} else {
			set_target_drawn_area(target, 0);
		}
		set_render_target(0);
		if(scale != 1.0f) {
			const GraphicsInitParameters *gp = get_graphics_init_parameters();
			set_viewport(0, 0, gp->x, gp->y);
			set_drawing_scale(1.0f);
		}
	}
	for(int i = 0; i < 8; i++) {
		glDisable(GL_LIGHT0 + i);
	}
	set_ambient_light(Color(0));
}

}  // namespace dsys
