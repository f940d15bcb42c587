#include "events.h"

#include <stdio.h>
#include <stdlib.h>

#include "fxwt/fxwt.h"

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
	switch(key) {
	case 27:
	case 'q':
		exit(0);

	case '`':
		// screen_capture(0, IMG_FMT_TGA) saves a screenshot here once screen capture exists.
		break;

	case 'a':
	case 'z':
		// The current TargetCamera zooms to 80 % ('a') or 120 % ('z') here once cameras exist.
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
	switch(bn) {
	case 4:
	case 5:
		// The wheel zooms the current TargetCamera (0.9 up, 1.1 down) here once cameras exist.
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
	if(prev_x == -1) return;
	// The drag orbits and lifts the current TargetCamera here once cameras exist.
	prev_x = x;
	prev_y = y;
}
