// Directing the show: a seek to any time gives the picture that playing
// there gives; shaders, images, the script and the files parts are built
// from are taken up while the show runs, and broken ones are refused with
// the previous version running on.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "common/file_use.h"
#include "common/log.h"
#include "director/director.h"
#include "director/director_notice.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "dsys/part.h"
#include "frame_pixels.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/gfx_context.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/psys_params.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "show_copy.h"
#include "vendra.h"

namespace {

double fake_now;
double read_fake_now() { return fake_now; }

int channel(uint32_t c, int k) { return (int)((c >> (16 - 8 * k)) & 0xff); }

// Share of pixels whose every channel is within tol of the other frame's.
double share_alike(const FramePixels &a, const FramePixels &b, int tol)
{
	size_t alike = 0;
	for(size_t i = 0; i < a.argb.size(); i++) {
		bool close = true;
		for(int k = 0; k < 3; k++) {
			if(abs(channel(a.argb[i], k) - channel(b.argb[i], k)) > tol) close = false;
		}
		alike += close;
	}
	return (double)alike / (double)a.argb.size();
}

double lit_share(const FramePixels &f)
{
	size_t lit = 0;
	for(uint32_t c : f.argb) lit += channel(c, 0) + channel(c, 1) + channel(c, 2) > 60;
	return (double)lit / (double)f.argb.size();
}

double mean_level(const FramePixels &f)
{
	double sum = 0;
	for(uint32_t c : f.argb) sum += channel(c, 0) + channel(c, 1) + channel(c, 2);
	return sum / (3.0 * f.argb.size());
}

TEST(Director, ASeekGivesThePictureThatPlayingGives)
{
	ShowCopy show;
	char prev_dir[4096];
	ASSERT_TRUE(getcwd(prev_dir, sizeof prev_dir));
	ASSERT_EQ(chdir(show.path().c_str()), 0);
	LogCapture cap;
	set_log_filename((show.path() + "/quelmar.log").c_str());
	ASSERT_TRUE(create_graphics_context(160, 120, false));
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	for(dsys::Part *p : parts) dsys::add_part(p);
	dsys::set_clock_sources(read_fake_now, 0);

	// One moment inside each stretch of the script; particles (the
	// platforms' fire) are random, so there only what a viewer sees must
	// agree: as much lit, as bright.
	struct Moment {
		unsigned long t;
		const char *what;
		bool random;
	};
	const Moment moments[] = {
		{5000, "intro", false}, {20000, "tunnel", false}, {35000, "box", false},
		{50000, "plat", true}, {65000, "plat with the box over it", true},
		{80000, "dcurve", false}, {100000, "greets", false}, {130000, "cyl", false},
		{145000, "tunnel with the cylinder over it", false}, {165000, "credits", false},
	};
	const size_t count = sizeof moments / sizeof *moments;

	// Played from 0, a frame every 200 ms.
	fake_now = 0;
	ASSERT_TRUE(dsys::start_demo());
	std::vector<FramePixels> played;
	for(unsigned long t = 0; played.size() < count; t += 200) {
		fake_now = t;
		ASSERT_EQ(dsys::run_due_commands(t), 0) << t;
		dsys::draw_frame(t, true);
		if(t == moments[played.size()].t) played.push_back(read_frame());
	}

	// Jumps backward from the end, then forward from the start.
	for(int pass = 0; pass < 2; pass++) {
		for(size_t k = 0; k < count; k++) {
			const Moment &m = moments[pass == 0 ? count - 1 - k : k];
			const FramePixels &want = played[pass == 0 ? count - 1 - k : k];
			SCOPED_TRACE(testing::Message() << m.what << " at " << m.t << " ms, pass " << pass);
			fake_now = m.t;
			show_seek(m.t, true);
			ASSERT_EQ(dsys::get_demo_time(), m.t);
			dsys::draw_frame(m.t, true);
			FramePixels got = read_frame();
			if(m.random) {
				EXPECT_NEAR(lit_share(got), lit_share(want), 0.05);
				EXPECT_NEAR(mean_level(got), mean_level(want), 6.0);
			} else {
				EXPECT_GE(share_alike(got, want, 16), 0.97);
				EXPECT_NEAR(mean_level(got), mean_level(want), 2.0);
			}
		}
	}
	EXPECT_FALSE(cap.contains("E: ")) << cap.joined();

	dsys::end_demo();
	dsys::set_clock_sources(0, 0);
	for(dsys::Part *p : parts) delete p;
	destroy_graphics_context();
	set_log_filename("");
	ASSERT_EQ(chdir(prev_dir), 0);
}

class ReloadTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(open_gl_scratch(64, 64)); }
	void TearDown() override { close_gl_scratch(); }
	LogCapture cap;
};

const char *fill_shader(const char *colour)
{
	static std::string text;
	text = std::string("uniform float gain;\nvoid main() { gl_FragColor = vec4(") + colour + ") * gain; }\n";
	return text.c_str();
}

uint32_t draw_with(GfxProg *prog)
{
	dsys::overlay(0, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), prog, false);
	return read_frame().rgb(32, 32);
}

TEST_F(ReloadTest, AShaderIsCompiledAgainAndABrokenOneLeavesThePreviousRunning)
{
	write_text("fill.glsl", fill_shader("1.0, 0.0, 0.0, 1.0"));
	unsigned int sdr = get_shader("fill.glsl", SHADER_KIND_PIXEL);
	ASSERT_NE(sdr, 0u);
	GfxProg prog(0, sdr);
	ASSERT_TRUE(prog.set_parameter("gain", 1.0f));
	EXPECT_EQ(draw_with(&prog), 0xff0000u);

	write_text("fill.glsl", fill_shader("0.0, 1.0, 0.0, 1.0"));
	EXPECT_EQ(reload_shader_file("fill.glsl"), 1);
	EXPECT_EQ(draw_with(&prog), 0x00ff00u) << "the uniform set before the reload still holds";

	write_text("fill.glsl", "void main() { gl_FragColor = oops; }\n");
	cap.clear();
	EXPECT_EQ(reload_shader_file("fill.glsl"), -1);
	EXPECT_TRUE(cap.contains("fill.glsl compile failed")) << cap.joined();
	EXPECT_EQ(draw_with(&prog), 0x00ff00u);
	// The notice in the window names the compiler's reason, not just the file.
	mkdir("sdr", 0755);
	write_text("sdr/fill.glsl", fill_shader("0.0, 0.0, 1.0, 1.0"));
	GfxProg shown(0, get_shader("sdr/fill.glsl", SHADER_KIND_PIXEL));
	write_text("sdr/fill.glsl", "void main() { gl_FragColor = oops; }\n");
	director_reload({"sdr/fill.glsl"});
	EXPECT_NE(notice_text().find("sdr/fill.glsl: "), std::string::npos) << notice_text();
	EXPECT_NE(notice_text().find("oops"), std::string::npos) << notice_text();
	EXPECT_NE(notice_text().find("the previous shader stays"), std::string::npos) << notice_text();
	write_text("sdr/fill.glsl", fill_shader("0.0, 0.0, 1.0, 1.0"));
	director_reload({"sdr/fill.glsl"});
	EXPECT_EQ(notice_text(), "");

	EXPECT_EQ(reload_shader_file("other.glsl"), 0) << "a file no program uses";

	// A variant compiled with a macro is compiled again with it.
	const char *variant = "#ifdef BLUE\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n"
		"#else\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
	write_text("var.glsl", variant);
	GfxProg var(0, get_shader_variant("var.glsl", SHADER_KIND_PIXEL, "BLUE"));
	EXPECT_EQ(draw_with(&var), 0x0000ffu);
	write_text("var.glsl", std::string(variant).replace(std::string(variant).find("0.0, 0.0, 1.0"), 13, "1.0, 0.0, 1.0"));
	EXPECT_EQ(reload_shader_file("var.glsl"), 1);
	EXPECT_EQ(draw_with(&var), 0xff00ffu);
}

TEST_F(ReloadTest, AnImageIsLoadedAgainIntoTheSameTexture)
{
	uint32_t red[16], blue[16];
	for(int i = 0; i < 16; i++) {
		red[i] = 0xffff0000;
		blue[i] = 0xff0000ff;
	}
	ASSERT_EQ(save_image("pic.tga", red, 4, 4, IMG_FMT_TGA), 0);
	Texture *tex = get_texture("pic.tga");
	ASSERT_TRUE(tex);
	dsys::overlay(tex, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), 0, false);
	EXPECT_EQ(read_frame().rgb(32, 32), 0xff0000u);

	ASSERT_EQ(save_image("pic.tga", blue, 4, 4, IMG_FMT_TGA), 0);
	EXPECT_EQ(reload_texture_file("pic.tga"), 1);
	dsys::overlay(tex, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), 0, false);
	EXPECT_EQ(read_frame().rgb(32, 32), 0x0000ffu);

	write_text("pic.tga", "not a picture");
	EXPECT_EQ(reload_texture_file("pic.tga"), -1);
	EXPECT_TRUE(cap.contains("pic.tga")) << cap.joined();
	dsys::overlay(tex, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), 0, false);
	EXPECT_EQ(read_frame().rgb(32, 32), 0x0000ffu) << "the previous picture stays";
}

// A part built from a curve file, counting how often it is built.
int builds;
class CurvePart : public dsys::Part {
public:
	CurvePart() : Part("curvy")
	{
		builds++;
		curve = load_curve("shape.curve");
		if(!curve) exit(1);  // as the show's parts do
	}
	~CurvePart() override { delete curve; }
	Curve *curve;

protected:
	void draw_part() override {}
};

dsys::Part *build_curve_part(size_t, std::set<std::string> *files)
{
	if(files) set_file_use_observer([](const char *p, void *f) {
		((std::set<std::string>*)f)->insert(p);
	}, files);
	dsys::Part *p = new CurvePart;
	set_file_use_observer(0, 0);
	return p;
}

const char *curve_text(float x)
{
	static char buf[256];
	snprintf(buf, sizeof buf, "curve_quelmar\nshape\nbspline\n4\n0 0 0\n1 0 0\n%g 1 0\n0 1 0\n", x);
	return buf;
}

TEST_F(ReloadTest, PartsAreBuiltAgainFromGoodFilesOnlyAndTheScriptKeepsItsTime)
{
	write_text("shape.curve", curve_text(1));
	std::vector<dsys::Part *> parts;
	std::vector<std::set<std::string>> files(1);
	builds = 0;
	parts.push_back(build_curve_part(0, &files[0]));
	ASSERT_EQ(builds, 1) << cap.joined();
	ASSERT_TRUE(files[0].count("shape.curve"));
	dsys::add_part(parts[0]);

	write_text("demoscript", "0 START_PART curvy\n500 SET_CLEAR curvy true\n9000 END\n");
	dsys::set_demo_script("demoscript");
	dsys::set_clock_sources(read_fake_now, 0);
	fake_now = 0;
	ASSERT_TRUE(dsys::start_demo());
	fake_now = 1000;
	ASSERT_EQ(dsys::run_due_commands(1000), 0);

	DirectorSetup setup = {&parts, &files, build_curve_part, "no.cues", "no.ogg", "."};
	director_start(setup);

	// A broken curve: the part is not touched.
	write_text("shape.curve", "curve_quelmar\nshape\nbspline\nbanana\n");
	cap.clear();
	director_reload({"shape.curve"});
	EXPECT_EQ(builds, 1);
	EXPECT_TRUE(cap.contains("shape.curve: refused (") && cap.contains("); part curvy keeps the previous version"))
		<< cap.joined();

	// A good one: built again, running again at the same time, with the
	// script's changes to it made again.
	write_text("shape.curve", curve_text(2));
	director_reload({"shape.curve"});
	EXPECT_EQ(builds, 2);
	EXPECT_EQ(((CurvePart*)parts[0])->curve->get_control_points()[2].x, 2.0f) << "built from the new file";
	EXPECT_EQ(dsys::get_running("curvy"), parts[0]);
	EXPECT_TRUE(parts[0]->get_clear());
	EXPECT_EQ(dsys::get_demo_time(), 1000u);

	// The script: a bad line is named and the running script stays.
	write_text("demoscript", "0 START_PART curvy\n700 SET_RTARGET curvy t7\n9000 END\n");
	cap.clear();
	director_reload({"demoscript"});
	EXPECT_TRUE(cap.contains("E: demoscript: line 2: SET_RTARGET needs fb or t0 to t3; "
			"the previous script runs on")) << cap.joined();
	EXPECT_TRUE(parts[0]->get_clear());
	write_text("demoscript", "0 START_PART curvy\n700 SET_RTARGET curvy t2\n9000 END\n");
	director_reload({"demoscript"});
	EXPECT_EQ(parts[0]->get_target(), dsys::RT_TEX2);
	EXPECT_FALSE(parts[0]->get_clear());
	EXPECT_EQ(dsys::get_demo_time(), 1000u);

	dsys::end_demo();
	dsys::set_clock_sources(0, 0);
	delete parts[0];
}

// A part built from a particle description and a scene, counting builds.
int file_builds;
class FilesPart : public dsys::Part {
public:
	FilesPart() : Part("files")
	{
		file_builds++;
		psys::load_particle_sys_params("fire.psys", &params);
		scene = load_scene("set.3ds");
	}
	~FilesPart() override { delete scene; }
	ParticleSysParams params;
	Scene *scene;

protected:
	void draw_part() override {}
};

dsys::Part *build_files_part(size_t, std::set<std::string> *files)
{
	if(files) set_file_use_observer([](const char *p, void *f) {
		((std::set<std::string>*)f)->insert(p);
	}, files);
	dsys::Part *p = new FilesPart;
	set_file_use_observer(0, 0);
	return p;
}

// A file that loads only in part, or with a problem of any kind, is
// refused as a whole, naming what went wrong; the part keeps its version.
TEST_F(ReloadTest, FilesThatLoadOnlyInPartAreRefused)
{
	std::string scene = read_text_file(std::string(SHOW_DIR) + "/data/geom/6plat.3ds");
	ASSERT_GT(scene.size(), 1000u);
	// The scene's pictures, where it looks for them.
	ASSERT_EQ(symlink((std::string(SHOW_DIR) + "/data").c_str(), "data"), 0);
	write_text("fire.psys", "life: 2\nrate: 30\n");
	FILE *fp = fopen("set.3ds", "wb");
	ASSERT_TRUE(fp);
	fwrite(scene.data(), 1, scene.size(), fp);
	fclose(fp);

	std::vector<dsys::Part *> parts;
	std::vector<std::set<std::string>> files(1);
	file_builds = 0;
	parts.push_back(build_files_part(0, &files[0]));
	ASSERT_TRUE(files[0].count("fire.psys") && files[0].count("set.3ds"));
	dsys::add_part(parts[0]);
	DirectorSetup setup = {&parts, &files, build_files_part, "no.cues", "no.ogg", "."};
	director_start(setup);

	const struct {
		const char *file, *text, *why;
	} cases[] = {
		{"fire.psys", "life: banana\n", "banana"},
		{"fire.psys", "", "it holds no setting"},
		{"fire.psys", "%%% not a description\n\x01\x02\n", "fire.psys"},
		{"fire.psys", "life: 2\ntex: no_such_picture.png\n", "no_such_picture.png"},
		{"set.3ds", 0, "set.3ds"},  // cut short
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text ? c.text : "a scene cut in half");
		if(c.text) {
			write_text(c.file, c.text);
		} else {
			FILE *cut = fopen(c.file, "wb");
			ASSERT_TRUE(cut);
			fwrite(scene.data(), 1, scene.size() / 2, cut);
			fclose(cut);
		}
		cap.clear();
		director_reload({c.file});
		EXPECT_EQ(file_builds, 1) << cap.joined();
		std::string want = std::string(c.file) + ": refused (";
		EXPECT_TRUE(cap.contains(want)) << cap.joined();
		EXPECT_TRUE(cap.contains(c.why)) << cap.joined();
		EXPECT_TRUE(cap.contains("part files keeps the previous version")) << cap.joined();
		// Put back, so that the next case breaks only its own file.
		write_text("fire.psys", "life: 2\nrate: 30\n");
		fp = fopen("set.3ds", "wb");
		fwrite(scene.data(), 1, scene.size(), fp);
		fclose(fp);
	}
	// The last problem stands over the picture until its file is fixed.
	EXPECT_NE(notice_text().find("set.3ds"), std::string::npos) << notice_text();
	clear(Color(0, 0, 0, 1));
	notice_draw();
	uint32_t box = read_frame().rgb(32, 3);
	EXPECT_GT((int)(box >> 16), 0x10) << std::hex << box << " under the notice";
	EXPECT_EQ(read_frame().rgb(32, 60), 0u) << "below it";

	// Good files are taken up, and their notices go.
	write_text("fire.psys", "life: 3\nrate: 30\n");
	director_reload({"fire.psys", "set.3ds"});
	EXPECT_EQ(file_builds, 2) << cap.joined();
	EXPECT_EQ(notice_text(), "");
	notice_release();

	delete parts[0];
}

// The end of the show, a seek past it and a script that holds nothing:
// the show stays on its last frame, paused, and every key still works.
TEST_F(ReloadTest, TheShowsEndAndAnEmptyScriptLeaveItAnswering)
{
	write_text("shape.curve", curve_text(1));
	std::vector<dsys::Part *> parts;
	std::vector<std::set<std::string>> files(1);
	parts.push_back(build_curve_part(0, &files[0]));
	dsys::add_part(parts[0]);
	write_text("demoscript", "0 START_PART curvy\n2000 END\n");
	dsys::set_demo_script("demoscript");
	dsys::set_clock_sources(read_fake_now, 0);
	fake_now = 0;
	ASSERT_TRUE(dsys::start_demo());
	DirectorSetup setup = {&parts, &files, build_curve_part, "no.cues", "no.ogg", "."};
	director_start(setup);

	// Played past its end: paused just before the END line, still running.
	fake_now = 2500;
	ASSERT_EQ(dsys::update_graphics(), -1);
	director_show_ended(2500);
	EXPECT_EQ(dsys::get_demo_time(), 1999u);
	EXPECT_TRUE(dsys::is_paused());
	EXPECT_EQ(dsys::get_running("curvy"), parts[0]);
	EXPECT_EQ(dsys::update_graphics(), 0);

	// Home starts it again; a seek far past the end stays inside.
	EXPECT_TRUE(director_key(SDLK_HOME));
	EXPECT_EQ(dsys::get_demo_time(), 0u);
	EXPECT_EQ(dsys::get_running("curvy"), parts[0]);
	show_seek(99 * 60000, true);
	EXPECT_EQ(dsys::get_demo_time(), 1999u);
	EXPECT_EQ(dsys::update_graphics(), 0);

	// A script with no command is refused; the show runs on.
	for(const char *text : {"", "# nothing yet\n\n"}) {
		SCOPED_TRACE(text);
		write_text("demoscript", text);
		cap.clear();
		director_reload({"demoscript"});
		EXPECT_TRUE(cap.contains("E: demoscript: it holds no command; the previous script runs on"))
			<< cap.joined();
		EXPECT_EQ(dsys::get_running("curvy"), parts[0]);
		EXPECT_EQ(dsys::update_graphics(), 0);
	}

	// Shift+l over a loop of marks loops the section instead; again, it
	// stops; Page Down in the last section says so.
	director_key(SDLK_HOME);
	fake_now = 0;
	director_key('l');
	show_seek(500, false);
	director_key('l');
	ASSERT_TRUE(cap.contains("director: looping 0:00.000 to 0:00.500")) << cap.joined();
	cap.clear();
	SDL_SetModState(KMOD_LSHIFT);
	director_key('l');
	EXPECT_TRUE(cap.contains("director: looping section")) << cap.joined();
	director_key('l');
	SDL_SetModState(KMOD_NONE);
	EXPECT_TRUE(cap.contains("director: loop off")) << cap.joined();
	cap.clear();
	director_key(SDLK_PAGEDOWN);
	EXPECT_TRUE(cap.contains("is in the last section; no section follows")) << cap.joined();

	// While paused, frames are drawn only after something happened.
	EXPECT_TRUE(director_wants_frame());  // the reload
	EXPECT_FALSE(director_wants_frame());
	director_request_frame();
	EXPECT_TRUE(director_wants_frame());

	dsys::end_demo();
	dsys::set_clock_sources(0, 0);
	delete parts[0];
}

}  // namespace
