// Image effects on a real context, checked by reading the frame back: the
// flash's window and peak, negation from its start to its end inclusive,
// a fade from opaque black to transparent, a fade from a textured second
// image, a coloured flash, an overlay of a render target through its
// texture matrix in a frame of the demo routine, an overlay whose shader
// has a half-size first pass, and overlays kept to the rectangle a scene
// part drew on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "dsys/cmd.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "dsys/part.h"
#include "dsys/scene_part.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "script_args.h"
#include "show_copy.h"

namespace {

// 160 x 120 gives render targets 0 and 1 of 256 x 128 pixels, with the
// screen image in their lower-left 62.5 % x 93.75 %.
const int win_w = 160, win_h = 120;

struct Rgb {
	int r, g, b;
};

std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Each channel within tol of the other's.
bool near(const Rgb &a, const Rgb &b, int tol = 2)
{
	return abs(a.r - b.r) <= tol && abs(a.g - b.g) <= tol && abs(a.b - b.b) <= tol;
}

#define EXPECT_RGB(actual, expected) \
	EXPECT_PRED2([](const Rgb &a, const Rgb &b) { return near(a, b); }, actual, expected)

// A pixel of the back buffer, x from the left and y from the top.
Rgb pixel(int x, int y)
{
	unsigned char p[4];
	glFinish();
	glReadPixels(x, win_h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
	return Rgb{p[0], p[1], p[2]};
}

// The centre and the four corners.
const int probes[][2] = {
	{win_w / 2, win_h / 2}, {0, 0}, {win_w - 1, 0}, {0, win_h - 1}, {win_w - 1, win_h - 1},
};

class FxTest : public testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	// A fresh frame of one colour.
	static void background(const Color &col)
	{
		clear(col);
		clear_zbuffer_stencil(1.0f, 0);
	}
};

TEST_F(FxTest, WhiteFlashPeaksAtItsCentreWithinTheMiddleHalfOfItsWindow)
{
	dsys::FxFlash flash;
	ASSERT_TRUE(flash.parse_script_args(Args("5s 400").get()));

	const int peak = 255, half = (int)(255 * cos(M_PI / 4) + 0.5);
	struct Case {
		unsigned long t;
		int level;
	} cases[] = {
		{4799, 0}, {4800, 0}, {4850, 0}, {4900, 0}, {4950, half}, {5000, peak},
		{5050, half}, {5100, 0}, {5150, 0}, {5199, 0}, {5200, 0},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE("t = " + std::to_string(c.t));
		background(Color(0, 0, 0, 1));
		flash.apply(c.t);
		for(const auto &p : probes) {
			EXPECT_RGB(pixel(p[0], p[1]), (Rgb{c.level, c.level, c.level}));
		}
	}
}

TEST_F(FxTest, ColouredFlashIsOpaqueAtItsCentre)
{
	dsys::FxFlash flash;
	ASSERT_TRUE(flash.parse_script_args(Args("5s 400 <1,0,0>").get()));
	background(Color(0.5f, 0.5f, 0.5f, 1));
	flash.apply(5000);
	for(const auto &p : probes) {
		EXPECT_RGB(pixel(p[0], p[1]), (Rgb{255, 0, 0}));
	}
}

TEST_F(FxTest, NegativeInvertsFromItsStartToItsEndInclusive)
{
	dsys::FxNegative neg;
	ASSERT_TRUE(neg.parse_script_args(Args("1000 500").get()));

	const Rgb plain{51, 102, 204}, inverted{204, 153, 51};
	struct Case {
		unsigned long t;
		Rgb expected;
	} cases[] = {
		{0, plain}, {999, plain}, {1000, inverted}, {1250, inverted}, {1500, inverted}, {1501, plain},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE("t = " + std::to_string(c.t));
		background(Color(0.2f, 0.4f, 0.8f, 1));
		neg.apply(c.t);
		for(const auto &p : probes) {
			EXPECT_RGB(pixel(p[0], p[1]), c.expected);
		}
	}
}

TEST_F(FxTest, NegativeOfARectangleCountsFromTheTopLeft)
{
	background(Color(0, 0, 0, 1));
	dsys::negative(Vector2(0, 0), Vector2(0.5f, 0.5f));
	EXPECT_RGB(pixel(10, 10), (Rgb{255, 255, 255}));
	EXPECT_RGB(pixel(win_w - 10, 10), (Rgb{0, 0, 0}));
	EXPECT_RGB(pixel(10, win_h - 10), (Rgb{0, 0, 0}));
	EXPECT_RGB(pixel(win_w - 10, win_h - 10), (Rgb{0, 0, 0}));
}

TEST_F(FxTest, FadeRunsFromOpaqueBlackToTransparent)
{
	dsys::FxFade fade;
	ASSERT_TRUE(fade.parse_script_args(Args("0 2s <0,0,0,1> 0 <0,0,0,0>").get()));

	// Over white the fade shows as a grey rising from black; once over,
	// the frame is untouched.
	struct Case {
		unsigned long t;
		int level;
	} cases[] = {
		{0, 0}, {500, 64}, {1000, 128}, {1500, 191}, {1990, 254}, {2000, 255}, {3000, 255},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE("t = " + std::to_string(c.t));
		background(Color(1, 1, 1, 1));
		fade.apply(c.t);
		for(const auto &p : probes) {
			EXPECT_RGB(pixel(p[0], p[1]), (Rgb{c.level, c.level, c.level}));
		}
	}
}

TEST_F(FxTest, FadeShowsThePatternOfItsSecondTexture)
{
	// Red, green / blue, yellow: probes at the quadrant centres hit texel
	// centres, so filtering cannot blur them.
	uint32_t quads[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
	ASSERT_EQ(save_image("fade_pattern.ppm", quads, 2, 2, IMG_FMT_PPM), 0);
	dsys::FxFade fade;
	ASSERT_TRUE(fade.parse_script_args(
			Args("0 1s <1,1,1,1> 0 <1,1,1,1> fade_pattern.ppm").get()));
	ASSERT_TRUE(fade.get_tex2());

	// The texture as an overlay shows it on the same quad: the fade starts
	// from exactly that picture, and halfway it is mixed with white.
	const int centres[][2] = {
		{win_w / 4, win_h / 4}, {win_w * 3 / 4, win_h / 4},
		{win_w / 4, win_h * 3 / 4}, {win_w * 3 / 4, win_h * 3 / 4},
	};
	background(Color(0, 0, 0, 1));
	dsys::overlay(fade.get_tex2(), Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1));
	std::vector<Rgb> shown;
	for(const auto &c : centres) shown.push_back(pixel(c[0], c[1]));
	for(size_t i = 0; i < shown.size(); i++) {
		for(size_t j = i + 1; j < shown.size(); j++) {
			EXPECT_FALSE(near(shown[i], shown[j], 40)) << shown[i] << " and " << shown[j];
		}
	}

	// The combiner rounds on its own way: a few levels of leeway.
	background(Color(0, 0, 0, 1));
	fade.apply(0);
	for(size_t i = 0; i < shown.size(); i++) {
		Rgb got = pixel(centres[i][0], centres[i][1]);
		EXPECT_TRUE(near(got, shown[i], 8)) << got << " for " << shown[i];
	}

	background(Color(0, 0, 0, 1));
	fade.apply(500);
	for(size_t i = 0; i < shown.size(); i++) {
		Rgb mixed{(shown[i].r + 255 + 1) / 2, (shown[i].g + 255 + 1) / 2, (shown[i].b + 255 + 1) / 2};
		Rgb got = pixel(centres[i][0], centres[i][1]);
		EXPECT_TRUE(near(got, mixed, 8)) << got << " for " << mixed;
	}
}

// Draws four coloured quadrants: red top left, green top right, blue
// bottom left, yellow bottom right.
class QuadrantPart : public dsys::Part {
public:
	QuadrantPart() : Part("img") {}

protected:
	void draw_part() override
	{
		dsys::overlay(0, Vector2(0, 0), Vector2(0.5f, 0.5f), Color(1, 0, 0, 1));
		dsys::overlay(0, Vector2(0.5f, 0), Vector2(1, 0.5f), Color(0, 1, 0, 1));
		dsys::overlay(0, Vector2(0, 0.5f), Vector2(0.5f, 1), Color(0, 0, 1, 1));
		dsys::overlay(0, Vector2(0.5f, 0.5f), Vector2(1, 1), Color(1, 1, 0, 1));
	}
};

// Covers the frame in grey, hiding what was drawn before it.
class CoverPart : public dsys::Part {
public:
	CoverPart() : Part("z") {}

protected:
	void draw_part() override { ::clear(Color(0.5f, 0.5f, 0.5f, 1)); }
};

// The frames sequence rendering saved in dir_name, in name order.
std::vector<std::string> screenshots(const std::string &dir_name = "frames")
{
	std::vector<std::string> res;
	if(DIR *dir = opendir(dir_name.c_str())) {
		while(struct dirent *ent = readdir(dir)) {
			std::string name = ent->d_name;
			if(name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0) {
				res.push_back(dir_name + "/" + name);
			}
		}
		closedir(dir);
	}
	std::sort(res.begin(), res.end());
	return res;
}

// The pixels of the one window-sized screenshot the frames sequence
// rendering saved in dir_name, top row first.
testing::AssertionResult load_only_screenshot(const std::string &dir_name, std::vector<Rgb> *pixels)
{
	std::vector<std::string> shots = screenshots(dir_name);
	if(shots.size() != 1) return testing::AssertionFailure() << shots.size() << " screenshots";
	unsigned long w, h;
	uint32_t *pix = (uint32_t*)load_image(shots[0].c_str(), &w, &h);
	if(!pix) return testing::AssertionFailure() << shots[0] << " does not load";
	if(w != (unsigned long)win_w || h != (unsigned long)win_h) {
		free_image(pix);
		return testing::AssertionFailure() << shots[0] << " is " << w << "x" << h;
	}
	pixels->clear();
	for(unsigned long i = 0; i < w * h; i++) {
		uint32_t p = pix[i];
		pixels->push_back(Rgb{(int)(p >> 16 & 0xff), (int)(p >> 8 & 0xff), (int)(p & 0xff)});
	}
	free_image(pix);
	return testing::AssertionSuccess();
}

TEST_F(FxTest, OverlayOfARenderTargetShowsItsScreenImage)
{
	QuadrantPart img;
	CoverPart cover;
	dsys::add_part(&img);
	dsys::add_part(&cover);
	// A target part that clears, followed by one that clears the frame,
	// draws straight into its target; otherwise the frame is copied. Both
	// must fill the target alike (the straight one first: the other
	// leaves the picture in the target).
	const struct {
		const char *name, *clears, *dir;
	} cases[] = {
		{"drawn straight in", "0 SET_CLEAR img true\n0 SET_CLEAR z true\n", "direct_frames"},
		{"copied from the frame", "", "frames"},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		cmd::destroy_effects();
		img.set_clear(false);
		cover.set_clear(false);
		write_text("demoscript", std::string("0 SET_RTARGET img t1\n") + c.clears +
				"0 START_PART img\n"
				"0 START_PART z\n"
				"0 FX overlay 0 10s t1\n"
				"10s END\n");

		// Frames of 100 ms, saved as screenshots in c.dir.
		ASSERT_TRUE(dsys::render_demo(10, c.dir));
		ASSERT_EQ(dsys::update_graphics(), 0);
		std::vector<Rgb> shot;
		ASSERT_TRUE(load_only_screenshot(c.dir, &shot));
		auto at = [&](int x, int y) { return shot[y * win_w + x]; };
		// Quadrant centres and the pixels next to the window's corners and
		// middle lines: a wrong texture matrix shifts or scales the picture.
		const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
		EXPECT_RGB(at(40, 30), red);
		EXPECT_RGB(at(120, 30), green);
		EXPECT_RGB(at(40, 90), blue);
		EXPECT_RGB(at(120, 90), yellow);
		EXPECT_RGB(at(1, 1), red);
		EXPECT_RGB(at(win_w - 2, 1), green);
		EXPECT_RGB(at(1, win_h - 2), blue);
		EXPECT_RGB(at(win_w - 2, win_h - 2), yellow);
		EXPECT_RGB(at(win_w / 2 - 2, win_h / 2 - 2), red);
		EXPECT_RGB(at(win_w / 2 + 1, win_h / 2 + 1), yellow);

		dsys::end_demo();
	}
}

TEST_F(FxTest, ATargetPartThatClearsStillShowsWhenNoPartClearsAfterIt)
{
	cmd::destroy_effects();
	QuadrantPart img;
	dsys::add_part(&img);
	write_text("demoscript",
			"0 SET_RTARGET img t1\n"
			"0 SET_CLEAR img true\n"
			"0 START_PART img\n"
			"10s END\n");
	ASSERT_TRUE(dsys::render_demo(10, "alone_frames"));
	ASSERT_EQ(dsys::update_graphics(), 0);
	std::vector<Rgb> shot;
	ASSERT_TRUE(load_only_screenshot("alone_frames", &shot));
	EXPECT_RGB(shot[30 * win_w + 40], (Rgb{255, 0, 0}));
	EXPECT_RGB(shot[90 * win_w + 120], (Rgb{255, 255, 0}));
	dsys::end_demo();
}

// Paints the top left sixteenth of the frame red.
class DotPart : public dsys::Part {
public:
	DotPart() : Part("dot") {}

protected:
	void draw_part() override { dsys::overlay(0, Vector2(0, 0), Vector2(0.25f, 0.25f), Color(1, 0, 0, 1)); }
};

// Draws nothing: with clearing on, it only clears.
class BlankPart : public dsys::Part {
public:
	BlankPart() : Part("zz") {}

protected:
	void draw_part() override {}
};

// Nothing of the frame before shows through, whether the frame is cleared
// before the parts or, when the first part clears, by the parts
// themselves.
TEST_F(FxTest, EveryFrameStartsBlackWhateverItsFirstPartDoes)
{
	cmd::destroy_effects();
	DotPart dot;
	BlankPart blank;
	dsys::add_part(&dot);
	dsys::add_part(&blank);
	const Rgb red{255, 0, 0}, black{0, 0, 0};
	const struct {
		const char *name, *script;
		bool dot_shows;
	} cases[] = {
		{"the first part draws without clearing", "0 START_PART dot\n", true},
		{"the first part clears", "0 SET_CLEAR dot true\n0 START_PART dot\n", true},
		{"the first part clears into its target and the next clears the frame",
			"0 SET_RTARGET dot t1\n0 SET_CLEAR dot true\n0 SET_CLEAR zz true\n"
			"0 START_PART dot\n0 START_PART zz\n", false},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		dot.set_clear(false);
		dot.set_target(dsys::RT_FB);
		blank.set_clear(false);
		write_text("demoscript", (std::string(c.script) + "10s END\n").c_str());
		ASSERT_TRUE(dsys::start_demo());
		ASSERT_TRUE(dsys::seek_demo(100));
		background(Color(1, 1, 1, 1));  // the frame before
		dsys::draw_frame(100, true);
		EXPECT_RGB(pixel(10, 10), c.dot_shows ? red : black);
		EXPECT_RGB(pixel(win_w - 10, win_h - 10), black);
		dsys::end_demo();
	}
}

// The first pass draws the render target's picture at half size; the
// second covers the right half of the screen with that picture, read
// through half_size, and leaves the left half as the frame had it.
const char *const two_pass_shader =
	"#version 110\n"
	"uniform sampler2D tex;\n"
	"#ifdef HALF_SIZE_PASS\n"
	"void main() { gl_FragColor = vec4(texture2D(tex, gl_TexCoord[0].st).rgb, 1.0); }\n"
	"#else\n"
	"uniform sampler2D half_size;\n"
	"uniform vec2 half_texel, half_end;\n"
	"void main()\n"
	"{\n"
	"	vec3 c = texture2D(half_size, clamp(gl_FragCoord.xy * half_texel, half_texel, half_end)).rgb;\n"
	"	gl_FragColor = vec4(c, gl_FragCoord.x > 80.0 ? 1.0 : 0.0);\n"
	"}\n"
	"#endif\n";

TEST_F(FxTest, TwoPassOverlayReadsItsHalfSizePassAndPutsTheFrameBack)
{
	// Effects of earlier scripts stay scheduled: this one must run alone.
	cmd::destroy_effects();
	QuadrantPart img;
	CoverPart cover;
	dsys::add_part(&img);
	dsys::add_part(&cover);
	write_text("two_pass_p.glsl", two_pass_shader);
	write_text("demoscript",
			"0 SET_RTARGET img t1\n"
			"0 START_PART img\n"
			"0 START_PART z\n"
			"0 FX overlay 0 10s t1 two_pass_p.glsl\n"
			"10s END\n");

	ASSERT_TRUE(dsys::render_demo(10, "two_pass_frames"));
	ASSERT_EQ(dsys::update_graphics(), 0);
	std::vector<Rgb> shot;
	ASSERT_TRUE(load_only_screenshot("two_pass_frames", &shot));
	auto at = [&](int x, int y) { return shot[y * win_w + x]; };

	// The first pass drew into the lower-left quarter: the grey must be back
	// there, as everywhere on the left.
	const Rgb grey{128, 128, 128}, green{0, 255, 0}, yellow{255, 255, 0};
	const int left[][2] = {{1, 1}, {1, win_h - 2}, {40, 90}, {78, win_h - 2}, {40, 30}};
	for(const auto &p : left) {
		EXPECT_RGB(at(p[0], p[1]), grey) << p[0] << ", " << p[1];
	}
	// The right half shows the right half of the picture, up to the
	// window's edges: the half-size picture is addressed and clamped right.
	EXPECT_RGB(at(120, 30), green);
	EXPECT_RGB(at(win_w - 1, 0), green);
	EXPECT_RGB(at(120, 90), yellow);
	EXPECT_RGB(at(win_w - 1, win_h - 1), yellow);
	EXPECT_RGB(at(84, win_h - 1), yellow);

	dsys::end_demo();
}

// Fills its frame with one dim blue.
class DimPart : public dsys::Part {
public:
	DimPart() : Part("dim") {}

protected:
	void draw_part() override { ::clear(Color(0.0f, 0.0f, 0.4f, 1)); }
};

TEST_F(FxTest, TheShowsGlowOverlayIsEvenUpToTheFramesEdges)
{
	// The target is larger than the frame: the bloom's taps past the top
	// and right edges must not bring in what the target holds beyond it.
	cmd::destroy_effects();
	DimPart dim;
	CoverPart cover;
	dsys::add_part(&dim);
	dsys::add_part(&cover);
	write_text("glow_ovl_p.glsl", read_text_file(std::string(SHOW_DIR) + "/sdr/glow_ovl_p.glsl"));
	write_text("demoscript",
			"0 SET_RTARGET dim t1\n"
			"0 START_PART dim\n"
			"0 START_PART z\n"
			"0 FX overlay 0 10s t1 glow_ovl_p.glsl\n"
			"10s END\n");
	ASSERT_TRUE(dsys::start_demo());
	ASSERT_TRUE(dsys::seek_demo(5000));
	dsys::draw_frame(5000, true);

	Rgb middle = pixel(win_w / 2, win_h / 2);
	EXPECT_GT(middle.b, 128) << middle;
	for(int i = 0; i < win_w; i += 7) {
		EXPECT_RGB(pixel(i, 0), middle) << "top row, x " << i;
	}
	for(int i = 0; i < win_h; i += 7) {
		EXPECT_RGB(pixel(win_w - 1, i), middle) << "right column, y " << i;
	}
	dsys::end_demo();
	cmd::destroy_effects();
}

// Reports a small rectangle near the lower-left corner as all it drew,
// clearing first as a part must for the report to count.
class CornerPart : public dsys::Part {
public:
	CornerPart() : Part("corner") {}
	bool drawn_area(int *rect) const override
	{
		rect[0] = 10;
		rect[1] = 10;
		rect[2] = rect[3] = 20;
		return true;
	}

protected:
	void draw_part() override {}
};

// Paints every pixel red, although it claims that black leaves the frame
// alone: where it may not draw shows at once.
const char *const claims_black_leaves_frame =
	"// BLACK_LEAVES_FRAME\n"
	"#version 110\n"
	"void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char *const paints_red =
	"#version 110\n"
	"void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

TEST_F(FxTest, AnOverlayThatLeavesBlackAloneKeepsToWhatTheTargetsPartDrew)
{
	const Rgb red{255, 0, 0}, grey{128, 128, 128};
	write_text("claims_p.glsl", claims_black_leaves_frame);
	write_text("red_p.glsl", paints_red);
	const struct {
		const char *shader;
		bool clears;   // the part clears first, so its report counts
		bool bounded;  // the overlay is kept to the report and a margin
	} cases[] = {
		{"claims_p.glsl", true, true},
		{"claims_p.glsl", false, false},
		{"red_p.glsl", true, false},
	};
	for(const auto &c : cases) {
		cmd::destroy_effects();
		CornerPart corner;
		CoverPart cover;
		dsys::add_part(&corner);
		dsys::add_part(&cover);
		std::string script = std::string("0 SET_RTARGET corner t1\n") +
				(c.clears ? "0 SET_CLEAR corner true\n" : "") +
				"0 START_PART corner\n0 START_PART z\n"
				"0 FX overlay 0 10s t1 " + c.shader + "\n10s END\n";
		write_text("demoscript", script.c_str());
		ASSERT_TRUE(dsys::start_demo());
		ASSERT_TRUE(dsys::seek_demo(100));
		dsys::draw_frame(100, true);

		// From the top left: the report's corner is at the bottom left, and
		// the margin reaches 24 pixels round it.
		EXPECT_RGB(pixel(12, win_h - 1 - 12), red) << c.shader << (c.clears ? " cleared" : "");
		EXPECT_RGB(pixel(50, win_h - 1 - 50), red) << c.shader;
		Rgb far = pixel(win_w - 10, 10), beyond = pixel(60, win_h - 1 - 60);
		if(c.bounded) {
			EXPECT_RGB(far, grey) << c.shader;
			EXPECT_RGB(beyond, grey) << c.shader;
		} else {
			EXPECT_RGB(far, red) << c.shader << (c.clears ? " cleared" : "");
			EXPECT_RGB(beyond, red) << c.shader;
		}
		dsys::end_demo();
	}
	cmd::destroy_effects();
}

// A scene part's report covers every pixel its scene lit, and not much
// more.
class BallPart : public dsys::ScenePart {
public:
	BallPart() : ScenePart("ball", new Scene)
	{
		scene->add_camera(new TargetCamera(Vector3(0, 0, 0), Vector3(0, 0, 10)));
		ObjSphere *ball = new ObjSphere(2.0f);
		ball->set_position(Vector3(3, 1, 12), LOCAL_PRS_TIME);
		scene->add_object(ball);
		meshes_bound_drawing = true;
	}
};

TEST_F(FxTest, AScenePartReportsTheRectangleItsMeshesCover)
{
	BallPart ball;
	background(Color(0, 0, 0, 1));
	set_lighting(false);
	ball.update_graphics();
	set_lighting(true);
	int rect[4];
	ASSERT_TRUE(ball.drawn_area(rect));

	std::vector<unsigned char> rgba(win_w * win_h * 4);
	glFinish();
	glReadPixels(0, 0, win_w, win_h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	int lit = 0, x0 = win_w, y0 = win_h, x1 = -1, y1 = -1;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w; x++) {
			const unsigned char *p = &rgba[(y * win_w + x) * 4];
			if(!p[0] && !p[1] && !p[2]) continue;
			lit++;
			x0 = std::min(x0, x); y0 = std::min(y0, y);
			x1 = std::max(x1, x); y1 = std::max(y1, y);
		}
	}
	ASSERT_GT(lit, 100);
	EXPECT_LE(rect[0], x0);
	EXPECT_LE(rect[1], y0);
	EXPECT_GE(rect[0] + rect[2], x1 + 1);
	EXPECT_GE(rect[1] + rect[3], y1 + 1);
	// A box round a ball: wider by at most the ball's own depth's share.
	EXPECT_LT(rect[2] * rect[3], 3 * (x1 - x0 + 1) * (y1 - y0 + 1));
}

}  // namespace
