// The static SDL 1.2 carries a text-mode video driver built on libcaca,
// which SDL falls back to when there is no X display: it takes over the
// terminal and throws its own error messages away with the screen. A show
// has no use for it, and libcaca would bring S-Lang and ncurses with it.
// These stand-ins for the few libcaca functions that driver calls take
// their place: initialisation fails, so SDL reports "Unable to initialize
// libcaca" and the driver is never used; nothing else is ever reached.
extern "C" {

void *__caca0_cv;  // the driver's canvas, never made
void *__caca0_dp;  // the driver's display, never made

int __caca0_init(void)
{
	return -1;
}

void __caca0_end(void)
{
}

unsigned int __caca0_get_event(unsigned int, int)
{
	return 0;
}

void *__caca0_create_bitmap(unsigned int, unsigned int, unsigned int, unsigned int,
		unsigned long, unsigned long, unsigned long, unsigned long)
{
	return 0;
}

void __caca0_free_bitmap(void *)
{
}

int caca_get_canvas_width(const void *)
{
	return 0;
}

int caca_get_canvas_height(const void *)
{
	return 0;
}

int caca_dither_bitmap(void *, int, int, int, int, const void *, const void *)
{
	return -1;
}

int caca_refresh_display(void *)
{
	return -1;
}

}  // extern "C"
