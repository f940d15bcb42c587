// The window's size: the program opened full screen at the desktop's size
// or at the command line's, the window following a resize by the window
// manager (the picture, the viewport and the render targets at the new
// size, and what OpenGL held still there), and the event poll that loading
// runs between parts.
#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "dsys/dsys.h"
#include "fxwt/fxwt.h"
#include "gl_scratch.h"
#include "quelmar/gfx_context.h"
#include "quelmar/texture.h"
#include "show_copy.h"
#include "x_display_hold.h"
// Last: Xlib's macros (None, Bool) would break the test framework's headers.
#include <X11/Xlib.h>
#include <SDL/SDL_syswm.h>

using ::testing::HasSubstr;

namespace {

const bool display_held = hold_x_display();

// The size of the X screen the tests run on: the desktop.
void desktop_size(int *w, int *h)
{
	Display *dpy = XOpenDisplay(0);
	ASSERT_NE(dpy, nullptr);
	*w = DisplayWidth(dpy, DefaultScreen(dpy));
	*h = DisplayHeight(dpy, DefaultScreen(dpy));
	XCloseDisplay(dpy);
}

TEST(ProgramWindowTest, DesktopSizeInFullScreenAndTheCommandLineOverTheFile)
{
	int dw = 0, dh = 0;
	ASSERT_NO_FATAL_FAILURE(desktop_size(&dw, &dh));
	const std::string desktop = std::to_string(dw) + "x" + std::to_string(dh);

	ShowCopy show;
	show.write_config("fullscreen = true\nresolution = desktop\nbpp = dontcare\nzbuffer = 24\n");
	show.write_script("0 START_PART intro\n1s END\n");
	struct Case {
		std::vector<std::string> args;
		std::string mode;  // what the program asks SDL for
	} cases[] = {
		{{"-m"}, "Trying to set video mode " + desktop + "x32, d:24 s:8 fullscreen"},
		{{"-m", "-w", "-s", "320x240"}, "Trying to set video mode 320x240x"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		std::string out, err;
		EXPECT_EQ(run_program(VENDRA_EXE, c.args, show.path(), &out, &err), 0) << err;
		EXPECT_THAT(out, HasSubstr(c.mode));
		EXPECT_THAT(err, ::testing::Not(HasSubstr("E: ")));
	}
}

// A texture drawn over the whole frame with the fixed pipeline.
void draw_texture_over_frame(GLuint tex)
{
	glDisable(GL_LIGHTING);
	glDisable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	for(GLenum m : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
		glMatrixMode(m);
		glLoadIdentity();
	}
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, tex);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0); glVertex2f(-1, -1);
	glTexCoord2f(1, 0); glVertex2f(1, -1);
	glTexCoord2f(1, 1); glVertex2f(1, 1);
	glTexCoord2f(0, 1); glVertex2f(-1, 1);
	glEnd();
	glFinish();
}

SDL_Event resize_event(int w, int h)
{
	SDL_Event ev = SDL_Event();
	ev.type = SDL_VIDEORESIZE;
	ev.resize.w = w;
	ev.resize.h = h;
	return ev;
}

// One window for the process (the context is torn down once per
// process); every test starts it at 320x240.
class WindowResizeTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { window_open = open_gl_scratch(320, 240); }
	static void TearDownTestSuite() { close_gl_scratch(); }
	void SetUp() override
	{
		ASSERT_TRUE(window_open);
		ASSERT_TRUE(resize_graphics_context(320, 240));
		drop_window_events();
	}

	// The X server reports every size the window was given, as SDL resize
	// events; those of earlier tests must not reach this one.
	static void drop_window_events()
	{
		SDL_SysWMinfo wm;
		SDL_VERSION(&wm.version);
		ASSERT_EQ(SDL_GetWMInfo(&wm), 1);
		XSync(wm.info.x11.display, False);
		SDL_Event ev;
		while(SDL_PollEvent(&ev)) {
		}
	}

	static bool window_open;
};
bool WindowResizeTest::window_open;

TEST_F(WindowResizeTest, EverythingSizedFromTheFrameTakesTheNewSize)
{
	// Made before the resize: OpenGL's objects must outlive it.
	GLuint tex;
	glGenTextures(1, &tex);
	glBindTexture(GL_TEXTURE_2D, tex);
	const unsigned char red[4 * 4 * 4] = {
		255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
		255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
		255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
		255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	ASSERT_EQ(dsys::tex[0]->buffer.width, 512);
	ASSERT_EQ(dsys::tex[0]->buffer.height, 256);
	// Script effects hold the targets by pointer.
	Texture *const targets[4] = {dsys::tex[0], dsys::tex[1], dsys::tex[2], dsys::tex[3]};

	fxwt::handle_event(resize_event(400, 300));

	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	EXPECT_EQ(gp->x, 400);
	EXPECT_EQ(gp->y, 300);
	ASSERT_NE(SDL_GetVideoSurface(), nullptr);
	EXPECT_EQ(SDL_GetVideoSurface()->w, 400);
	EXPECT_EQ(SDL_GetVideoSurface()->h, 300);
	GLint vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	EXPECT_EQ(vp[2], 400);
	EXPECT_EQ(vp[3], 300);
	// The whole-frame targets hold the frame's size and map onto it.
	for(int i = 0; i < 4; i++) EXPECT_EQ(dsys::tex[i], targets[i]) << i;
	EXPECT_EQ(dsys::tex[0]->buffer.width, 512);
	EXPECT_EQ(dsys::tex[0]->buffer.height, 512);
	EXPECT_EQ(dsys::tex[2]->buffer.width, 256);
	EXPECT_FLOAT_EQ(dsys::tex_mat[0][0][0], 400.0f / 512.0f);
	EXPECT_FLOAT_EQ(dsys::tex_mat[0][1][1], 300.0f / 512.0f);

	// The frame buffer is 400x300 and the texture is still there: its
	// colour reaches the far corner.
	ASSERT_TRUE(glIsTexture(tex));
	draw_texture_over_frame(tex);
	unsigned char px[4] = {0, 0, 0, 0};
	glReadPixels(399, 299, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
	EXPECT_EQ(px[0], 255);
	EXPECT_EQ(px[1], 0);
	glDeleteTextures(1, &tex);
	EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

	// No size, or the same size, changes nothing.
	EXPECT_FALSE(resize_graphics_context(0, 300));
	EXPECT_TRUE(resize_graphics_context(400, 300));
	EXPECT_EQ(gp->x, 400);
}

TEST_F(WindowResizeTest, LoadingPollQuitsOnCloseEscAndQAndFollowsResizes)
{
	SDL_Event motion = SDL_Event();
	motion.type = SDL_MOUSEMOTION;
	SDL_Event other_key = SDL_Event();
	other_key.type = SDL_KEYDOWN;
	other_key.key.keysym.sym = SDLK_a;
	ASSERT_EQ(SDL_PushEvent(&motion), 0);
	ASSERT_EQ(SDL_PushEvent(&other_key), 0);
	SDL_Event resize = resize_event(200, 150);
	ASSERT_EQ(SDL_PushEvent(&resize), 0);
	EXPECT_FALSE(fxwt::quit_requested());
	EXPECT_EQ(get_graphics_init_parameters()->x, 200);
	EXPECT_EQ(get_graphics_init_parameters()->y, 150);

	SDL_Event quit_key = other_key;
	SDL_Event close = SDL_Event();
	close.type = SDL_QUIT;
	for(int sym : {(int)SDLK_ESCAPE, (int)SDLK_q, -1}) {
		SCOPED_TRACE(sym);
		quit_key.key.keysym.sym = (SDLKey)sym;
		ASSERT_EQ(SDL_PushEvent(sym == -1 ? &close : &quit_key), 0);
		EXPECT_TRUE(fxwt::quit_requested());
		EXPECT_FALSE(fxwt::quit_requested());  // taken
	}
}

}  // namespace
