#include "events.h"

#include <stdio.h>
#include <stdlib.h>

#include "director/director.h"
#include "director/timeline.h"
#include "fxwt/fxwt.h"
#include "quelmar/camera.h"
#include "screenshot.h"

float foo;
int prev_x = -1, prev_y = -1;

namespace {

// The step and the bound are double constants: the sum is stored as a
// float and compared in double precision.
const double foo_step = 0.01;
const double foo_max = 0.98;

void show_foo()
{
	char title[64];
	snprintf(title, sizeof title, "%f", foo);
	fxwt::set_window_title(title);
}

}  // namespace

void key_handler(int key)
{
	// A paused show draws again after anything that may move its picture.
	director_request_frame();
	if(director_key(key)) return;
	switch(key) {
	case 27:
	case 'q':
		exit(0);

	case '`':
		director_clean_frame();  // without the timeline and the frame times
		take_screenshot();
		break;

	case 'a':
	case 'z':
		if(TargetCamera *cam = get_view_target_camera()) {
			cam->zoom(key == 'a' ? 0.8f : 1.2f, LOCAL_PRS_TIME);
		}
		break;

	case '-':
		foo -= foo_step;
		if(foo < 0) foo = 0;
		show_foo();
		break;

	case '=':
		foo += foo_step;
		if(foo > foo_max) foo = foo_max;
		show_foo();
		break;

	default:
		break;
	}
}

void bn_handler(int bn, int pressed, int x, int y)
{
	director_request_frame();
	if(timeline_button(bn, pressed != 0, x, y)) return;
	switch(bn) {
	case 4:
	case 5:
		// Every event of the wheel, press and release alike.
		if(TargetCamera *cam = get_view_target_camera()) {
			cam->zoom(bn == 4 ? 0.9f : 1.1f, LOCAL_PRS_TIME);
		}
		break;

	case 3:
		if(pressed) {
			prev_x = x;
			prev_y = y;
		} else {
			prev_x = prev_y = -1;
		}
		break;

	default:
		break;
	}
}

void motion_handler(int x, int y)
{
	if(timeline_motion(x, y)) return;
	if(prev_x == -1) return;
	director_request_frame();
	if(TargetCamera *cam = get_view_target_camera()) {
		float dy = (y - prev_y) * 0.25f;
		float dx = (x - prev_x) * 0.01;
		cam->rotate(Vector3(0, -dx, 0), LOCAL_PRS_TIME);
		cam->translate(Vector3(0, -dy, 0), LOCAL_PRS_TIME);
	}
	prev_x = x;
	prev_y = y;
}
