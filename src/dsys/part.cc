#include "dsys/part.h"

#include <stdlib.h>
#include <string.h>

#include <GL/gl.h>

#include "dsys/dsys.h"
#include "gfx/color.h"
#include "quelmar/draw.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/texture.h"

namespace dsys {

namespace {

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
		if(clear && frame_cleared_next) {
			set_render_target_direct(tex[target]);
		} else {
			set_render_target(tex[target], CUBE_FACE_PX);
		}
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
		if(clear && drawn_area(rect)) {
			set_target_drawn_area(target, rect);
		} else {
			set_target_drawn_area(target, 0);
		}
		set_render_target(0);
	}
	for(int i = 0; i < 8; i++) {
		glDisable(GL_LIGHT0 + i);
	}
	set_ambient_light(Color(0));
}

}  // namespace dsys
