// The program on a real (virtual) display: start-up from a copy of the show
// directory, the capability report, the ways it ends, the default render
// state and the transforms as OpenGL sees them.
//
// In-process cases run in death-test children, so every child opens and
// closes its own window and the test process itself never touches SDL.
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "program_log.h"
#include "fxwt/fxwt.h"
#include "math/vmath.h"
#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"
#include "quelmar/sys_caps.h"
#include "show_copy.h"
#include "vendra.h"
#include "x_display_hold.h"

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Every test here opens a window in a child process.
const bool display_held = hold_x_display();

const std::string log_fname = program_log();
const char *const sigint_message =
	"E: It seems this is the end... caught interrupt signal (SIGINT), exiting...";

const char *const capability_labels[] = {
	"Load transposed matrices: ",
	"Auto-generate mipmaps (SGIS): ",
	"Custom texture combination operations: ",
	"Diffuse bump mapping (dot3): ",
	"Specular bump mapping (env-bump): ",
	"Video memory vertex/index buffers: ",
	"Depth texture: ",
	"Shadow mapping: ",
	"Programmable vertex processing (asm): ",
	"Programmable pixel processing (asm): ",
	"OpenGL 2.0 shading language: ",
	"Programmable vertex processing (glsl): ",
	"Programmable pixel processing (glsl): ",
	"Point sprites: ",
	"Point parameters: ",
	"Non power of 2 textures: ",
};

int count_of(const std::string &text, const std::string &what)
{
	int n = 0;
	for(size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
		++n;
	}
	return n;
}

// The report in the order it is written, each capability answered yes or no.
void expect_capability_report(const std::string &text)
{
	EXPECT_THAT(text, HasSubstr("I: Rendering System Information:\n"));
	EXPECT_THAT(text, HasSubstr("I: Renderer: llvmpipe"));
	EXPECT_THAT(text, HasSubstr("I: -------------------\nI: System Capabilities\nI: -------------------\n"));
	size_t pos = text.find("System Capabilities");
	for(const char *label : capability_labels) {
		size_t at = text.find(std::string("I: ") + label, pos);
		ASSERT_NE(at, std::string::npos) << label;
		std::string answer = text.substr(at + 3 + strlen(label), 4);
		EXPECT_TRUE(answer == "yes\n" || answer.substr(0, 3) == "no\n") << label << answer;
		pos = at;
	}
	EXPECT_NE(text.find("I: Texture units: ", pos), std::string::npos);
	EXPECT_NE(text.find("I: Max lights: ", pos), std::string::npos);
}

// ---- the program as a child process ----

class ProgramTest : public ::testing::Test {
protected:
	int run(const std::vector<std::string> &args)
	{
		return run_program(VENDRA_EXE, args, show_.path(), &out_, &err_);
	}

	ShowCopy show_;
	std::string out_, err_;
};

// The engine's shutdown is logged before SDL's, with the managers' lines between.
void expect_engine_shutdown(const std::string &log)
{
	size_t engine = log.find("I: 3d engine shutting down...\n");
	size_t sdl = log.find("I: Shutting down SDL...\n");
	ASSERT_NE(engine, std::string::npos);
	ASSERT_NE(sdl, std::string::npos);
	EXPECT_LT(engine, sdl);
}

TEST_F(ProgramTest, ReportsCapabilitiesAndEndsWithOneOnSigint)
{
	remove(log_fname.c_str());
	ChildProcess vendra(VENDRA_EXE, {}, show_.path());
	// The frame-rate line shows that the event loop is running.
	ASSERT_TRUE(vendra.wait_for_stderr("fps: ")) << vendra.stderr_text();
	vendra.send_signal(SIGINT);
	EXPECT_EQ(vendra.wait(), 1);

	EXPECT_THAT(vendra.stderr_text(), HasSubstr(std::string(sigint_message) + "\n"));
	// The exit hook shuts down, once.
	EXPECT_THAT(vendra.stderr_text(), Not(HasSubstr("Multiple")));

	std::string console = vendra.stdout_text();
	expect_capability_report(console);
	// The extension list goes to the log file only.
	EXPECT_THAT(console, Not(HasSubstr("Supported extensions:")));

	std::string log = read_text_file(log_fname);
	EXPECT_EQ(log.compare(0, 20, "I: Initializing SDL\n"), 0) << "the log holds only this run";
	expect_capability_report(log);
	EXPECT_THAT(log, HasSubstr("I: Supported extensions:\n-------------\nGL_"));
	EXPECT_THAT(log, HasSubstr(sigint_message));
	expect_engine_shutdown(log);
	EXPECT_EQ(count_of(log, "I: 3d engine shutting down..."), 1);
}

// While the show loads, the main thread is inside the GL driver, Xlib or
// malloc most of the time; a handler that logged or shut down from there
// hung on their locks. Each line below is a moment of loading: the window
// just up, the render targets made, shaders of the first parts compiling,
// a scene's materials read, the parts handed to the demo system.
TEST_F(ProgramTest, SigintWhileLoadingEndsWithOne)
{
	const char *const moments[] = {
		"I: Max lights: ",
		"I:   3 - ",
		"I: sdr/phong_p.glsl compiled successfully",
		"self illuminating material: embers",
		"I: sdr/tunnel_v.glsl compiled successfully",
		"I: sdr/teapot_p.glsl compiled successfully",
		"I: adding part: box",
	};
	for(const char *moment : moments) {
		SCOPED_TRACE(moment);
		remove(log_fname.c_str());
		ChildProcess vendra(VENDRA_EXE, {}, show_.path(), {}, true);
		ASSERT_TRUE(vendra.wait_for_stderr(moment)) << vendra.stderr_text();
		vendra.send_signal(SIGINT);
		// The guard only catches a hang: the whole show lasts minutes.
		EXPECT_EQ(vendra.wait_or_kill(120), 1) << vendra.stderr_text();
		EXPECT_THAT(vendra.stderr_text(), HasSubstr(std::string(sigint_message) + "\n"));
		EXPECT_THAT(vendra.stderr_text(), Not(HasSubstr("Multiple")));
		EXPECT_THAT(read_text_file(log_fname), HasSubstr(sigint_message));
	}
}

TEST_F(ProgramTest, WrongCommandLineExitsWithOne)
{
	struct Case {
		const char *arg;
		const char *message;
	} cases[] = {
		{"-x", "invalid option: -x\n"},
		{"m", "unexpected argument: m\n"},
		{"-mm", "unexpected argument: -mm\n"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.arg);
		EXPECT_EQ(run({c.arg}), 1);
		EXPECT_EQ(err_, c.message);
	}
}

TEST_F(ProgramTest, MissingConfigurationExitsWith255)
{
	show_.remove_config();
	remove(log_fname.c_str());
	EXPECT_EQ(run({}), 255);
	const char *message = "E: load_graphics_context_config: could not load config file";
	EXPECT_THAT(err_, HasSubstr(message));
	EXPECT_THAT(read_text_file(log_fname), HasSubstr(message));
}

TEST_F(ProgramTest, MalformedConfigurationExitsWith255)
{
	show_.write_config("fullscreen = false\nresolution = 1024\n");
	EXPECT_EQ(run({}), 255);
	EXPECT_THAT(err_, HasSubstr("E: load_graphics_context_config: error parsing config file quelmar.conf"));
	EXPECT_THAT(err_, Not(HasSubstr("Initializing SDL")));
}

// ---- start-up and the event loop in-process ----

// In a death-test child: move into the show copy and start up.
void start_show(const ShowCopy &show)
{
	if(chdir(show.path().c_str()) == -1) {
		fprintf(stderr, "cannot enter %s\n", show.path().c_str());
		_exit(90);
	}
	if(!init()) {
		fprintf(stderr, "init failed\n");
		_exit(91);
	}
}

void run_show_with_event(const ShowCopy &show, SDL_Event event)
{
	start_show(show);
	if(SDL_PushEvent(&event) == -1) _exit(92);
	fxwt::main_loop();
}

SDL_Event key_event(int sym)
{
	SDL_Event ev = SDL_Event();
	ev.type = SDL_KEYDOWN;
	ev.key.state = SDL_PRESSED;
	ev.key.keysym.sym = (SDLKey)sym;
	return ev;
}

void raise_sigint()
{
	raise(SIGINT);
}

class ShowTest : public ::testing::Test {
protected:
	ShowCopy show_;
};

TEST_F(ShowTest, EscQAndCloseRequestEndWithZeroThroughTheExitHook)
{
	SDL_Event quit = SDL_Event();
	quit.type = SDL_QUIT;
	const SDL_Event events[] = {key_event(SDLK_ESCAPE), key_event(SDLK_q), quit};
	for(const SDL_Event &ev : events) {
		SCOPED_TRACE(ev.type == SDL_QUIT ? "close" : ev.key.keysym.sym == SDLK_q ? "q" : "Esc");
		remove(log_fname.c_str());
		EXPECT_EXIT(run_show_with_event(show_, ev), ExitedWithCode(0),
				Not(HasSubstr("Multiple")));
		std::string log = read_text_file(log_fname);
		expect_engine_shutdown(log);
	}
}

TEST_F(ShowTest, SigintEndsWithOneDuringStartUpAndInTheLoop)
{
	// Outside the event loop the handler ends the process at once.
	EXPECT_EXIT({
			start_show(show_);
			raise(SIGINT);
		}, ExitedWithCode(1),
		AllOf(HasSubstr(sigint_message), Not(HasSubstr("Multiple"))));

	// Inside it the program ends at the end of the loop turn, and the exit
	// hook shuts down once.
	remove(log_fname.c_str());
	EXPECT_EXIT({
			start_show(show_);
			fxwt::set_idle_handler(raise_sigint);
			fxwt::main_loop();
		}, ExitedWithCode(1),
		AllOf(HasSubstr(sigint_message), Not(HasSubstr("Multiple"))));
	std::string log = read_text_file(log_fname);
	expect_engine_shutdown(log);
	EXPECT_EQ(count_of(log, "I: 3d engine shutting down..."), 1);
}

// Each check in a child reports its first failure on stderr and in the
// exit status.
#define CHECK(cond) \
	do { \
		if(!(cond)) { \
			fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
			return __LINE__ % 200 + 1; \
		} \
	} while(0)

int check_capabilities_detected_once(const ShowCopy &show)
{
	start_show(show);
	SysCaps caps = get_system_capabilities();
	CHECK(caps.max_texture_units == quelmar_state::sys_caps.max_texture_units);
	CHECK(caps.max_texture_units >= 2);
	CHECK(caps.multitex);
	CHECK(get_texture_unit_count() == caps.max_texture_units);
	std::string log = read_text_file(log_fname);
	CHECK(count_of(log, "System Capabilities") == 1);
	CHECK(count_of(log, "Rendering System Information:") == 1);
	return 0;
}

TEST_F(ShowTest, CapabilitiesAreDetectedOnce)
{
	EXPECT_EXIT(exit(check_capabilities_detected_once(show_)), ExitedWithCode(0), "");
}

bool same_gl_matrix(GLenum which, const Matrix4x4 &m)
{
	GLfloat gl[16];
	glGetFloatv(which, gl);
	for(int r = 0; r < 4; r++) {
		for(int c = 0; c < 4; c++) {
			// OpenGL stores columns; the engine stores rows.
			if(fabsf(gl[c * 4 + r] - m[r][c]) > 1e-5f) {
				fprintf(stderr, "element %d,%d: gl %f, engine %f\n", r, c, gl[c * 4 + r], m[r][c]);
				return false;
			}
		}
	}
	return true;
}

int check_default_states(const ShowCopy &show)
{
	start_show(show);
	CHECK(glIsEnabled(GL_CULL_FACE));
	CHECK(glIsEnabled(GL_DEPTH_TEST));
	CHECK(glIsEnabled(GL_LIGHTING));
	CHECK(!glIsEnabled(GL_NORMALIZE));
	GLint value;
	glGetIntegerv(GL_FRONT_FACE, &value);
	CHECK(value == GL_CW);
	glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &value);
	CHECK(value == 1);
	glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &value);
	CHECK(value == GL_SEPARATE_SPECULAR_COLOR);
	CHECK(quelmar_state::sys_caps.point_params);
	GLfloat f[3];
	glGetFloatv(GL_POINT_SIZE_MIN, f);
	CHECK(f[0] == 1.0f);
	glGetFloatv(GL_POINT_SIZE_MAX, f);
	CHECK(f[0] == 256.0f);
	glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, f);
	CHECK(f[0] == 0.0f && f[1] == 0.0f && f[2] == 0.01f);

	CHECK(get_primitive_type() == TRIANGLE_LIST);
	CHECK(quelmar_state::view_mat_camera == nullptr);
	CHECK(get_matrix(XFORM_WORLD) == Matrix4x4::identity_matrix);
	CHECK(quelmar_state::inv_view_matrix == Matrix4x4::identity_matrix);
	CHECK(get_matrix(XFORM_PROJECTION) ==
			create_projection_matrix(quarter_pi, 1.333333f, 1.0f, 1000.0f));
	CHECK(load_matrix_gl == load_matrix_transpose_arb);
	return 0;
}

TEST_F(ShowTest, DefaultRenderState)
{
	EXPECT_EXIT(exit(check_default_states(show_)), ExitedWithCode(0), "");
}

int check_transforms(const ShowCopy &show)
{
	start_show(show);

	Matrix4x4 world, view, tex;
	world.set_translation(Vector3(1, 2, 3));
	world.rotate(Vector3(0.1f, 0.2f, 0.3f));
	view.set_rotation(Vector3(0.5f, -0.4f, 0.2f));
	view.translate(Vector3(-3, 0, 7));
	tex.set_translation(Vector3(0.5f, 0.25f, 0));
	Matrix4x4 proj = create_projection_matrix(1.0f, 1.5f, 0.5f, 100.0f);

	void (*const loaders[])(const Matrix4x4 &) = {load_matrix_transpose_arb, load_matrix_transpose_manual};
	for(auto loader : loaders) {
		load_matrix_gl = loader;
		set_matrix(XFORM_WORLD, world);
		set_matrix(XFORM_VIEW, view);
		set_matrix(XFORM_PROJECTION, proj);
		set_matrix(XFORM_TEXTURE, tex, 1);
		load_xform_matrices();

		GLint mode;
		glGetIntegerv(GL_MATRIX_MODE, &mode);
		CHECK(mode == GL_MODELVIEW);
		CHECK(same_gl_matrix(GL_PROJECTION_MATRIX, proj));
		CHECK(same_gl_matrix(GL_MODELVIEW_MATRIX, view * world));
		select_texture_unit(1);
		CHECK(same_gl_matrix(GL_TEXTURE_MATRIX, tex));
		select_texture_unit(0);
		CHECK(same_gl_matrix(GL_TEXTURE_MATRIX, Matrix4x4::identity_matrix));
	}

	// Fractions of the 1024x768 window of the show's configuration.
	set_viewport_norm(0.25f, 0.5f, 0.5f, 0.5f);
	GLint vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	CHECK(vp[0] == 256 && vp[1] == 384 && vp[2] == 512 && vp[3] == 384);
	return 0;
}

TEST_F(ShowTest, TransformsReachOpenGLTransposed)
{
	EXPECT_EXIT(exit(check_transforms(show_)), ExitedWithCode(0), "");
}

// A red square five units ahead through the default projection lands in the
// middle of the window and nowhere near its corners.
int check_square_in_view(const ShowCopy &show)
{
	start_show(show);
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	set_viewport(0, 0, gp->x, gp->y);
	set_lighting(false);
	set_backface_culling(false);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	load_xform_matrices();
	glColor3f(1, 0, 0);
	glBegin(GL_QUADS);
	glVertex3f(-1, -1, 5);
	glVertex3f(1, -1, 5);
	glVertex3f(1, 1, 5);
	glVertex3f(-1, 1, 5);
	glEnd();
	glFinish();

	auto pixel = [](int x, int y) {
		unsigned char rgb[3];
		glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
	};
	CHECK(pixel(gp->x / 2, gp->y / 2) == 0xff0000);
	CHECK(pixel(gp->x / 2 + 20, gp->y / 2 - 20) == 0xff0000);
	CHECK(pixel(5, 5) == 0);
	CHECK(pixel(gp->x - 5, gp->y - 5) == 0);
	// Half width on screen: 1 / tan(fov/2 * aspect) over the clip w of 6.
	int half = (int)(gp->x / 2 * (1.0 / tan(quarter_pi / 2 * 1.333333f)) / 6.0);
	CHECK(pixel(gp->x / 2 + half - 3, gp->y / 2) == 0xff0000);
	CHECK(pixel(gp->x / 2 + half + 3, gp->y / 2) == 0);
	return 0;
}

TEST_F(ShowTest, SquareThroughTheDefaultProjection)
{
	EXPECT_EXIT(exit(check_square_in_view(show_)), ExitedWithCode(0), "");
}

}  // namespace
