// Input handlers of the demo: quitting, screenshots, steering the current
// camera and the free tuning value shown in the window title.
#ifndef EVENTS_H_
#define EVENTS_H_

// Keyboard handler; key is the SDL key symbol of a key press.
void key_handler(int key);
// Mouse-motion handler, window pixel coordinates.
void motion_handler(int x, int y);
// Mouse-button handler; bn is the SDL button number, pressed 1 or 0.
void bn_handler(int bn, int pressed, int x, int y);

// A free tuning value in 0 to 0.98, changed by '-' and '=' and shown in
// the window title; written by key_handler only.
extern float foo;
// Mouse position at the last step of a right-button drag; both -1 when no
// drag is under way. Written by the mouse handlers only.
extern int prev_x, prev_y;

#endif  // EVENTS_H_
