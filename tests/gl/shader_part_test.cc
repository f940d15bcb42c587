// Parts made from one shader file, drawn by the demo system on a real
// context: both ways of writing one, blending over another part, the
// parameters as sync tracks, feedback, the refusals with their messages,
// and the shader parts taken up from a show's parts/ folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "director/director.h"
#include "director/show_project.h"
#include "dsys/dsys.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
#include "log_capture.h"
#include "p_shader.h"
#include "part_driver.h"
#include "shader_parts.h"
#include "sync/rocket_project.h"
#include "sync/show_tracks.h"
#include "sync/sync_tracks.h"

namespace {

// The scratch window's size; the pixel counts and coordinates below come from it, so a solid fill
// must cover 64 × 48 = 3072 pixels.
const int win_w = 64, win_h = 48;

// The demo clock stands still at 0, so parts start at 0.
double clock_at_zero()
{
	// The suite's clock source: with it installed, parts started in these tests start at demo time
	// 0.
	return 0.0;
}

// The GL context is opened once for the whole suite; each test's parts go through make and are
// deleted in TearDown, so no part outlives its test.
class ShaderPartTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		// The result is ignored, so an existing parts folder from an earlier run is fine; make
		// writes into it.
		mkdir("parts", 0777);
		// Set once for the suite; the director test switches to its own clock and puts this one
		// back before it ends.
		dsys::set_clock_sources(clock_at_zero, 0);
	}
	static void TearDownTestSuite() { close_gl_scratch(); }

	void TearDown() override
	{
		// Tests that hand their parts to another owner clear made first, so nothing is deleted
		// twice.
		for(dsys::Part *p : made) delete p;
		made.clear();
	}

	// Writes parts/NAME.glsl and builds the part from it (null on failure).
	ShaderPart *make(const std::string &name, const std::string &text)
	{
		// The loader is given the path with its parts/ prefix, which is why the refusal messages
		// below begin with "parts/bad.glsl".
		write_text("parts/" + name + ".glsl", text);
		ShaderPart *p = ShaderPart::load(name, "parts/" + name + ".glsl");
		// Only parts that were built are recorded, so a refused file leaves nothing to delete.
		if(p) made.push_back(p);
		return p;
	}

	// The frame at demo time t with the parts running, started at 0.
	FramePixels frame_at(const std::vector<dsys::Part *> &parts, unsigned long t)
	{
		// Each part is added and started in the order given before the single frame is drawn.
		for(dsys::Part *p : parts) {
			dsys::add_part(p);
			dsys::start_part(p);
		}
		dsys::draw_frame(t, false);
		FramePixels fp = read_frame();
		// Each part is stopped and removed again, so the next call starts from a clean part list.
		for(dsys::Part *p : parts) {
			dsys::stop_part(p);
			dsys::remove_part(p);
		}
		return fp;
	}

	std::vector<dsys::Part *> made;
};

// Compares each channel on its own against the tolerance; for example 0x7f41ff is near (128, 64,
// 255) with differences of 1, 1 and 0.
bool near(uint32_t c, int r, int g, int b, int tol = 3)
{
	return abs(red(c) - r) <= tol && abs(green(c) - g) <= tol && abs(blue(c) - b) <= tol;
}

TEST_F(ShaderPartTest, ASolidColourFillsItsFrame)
{
	ShaderPart *p = make("solid", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
	ASSERT_TRUE(p);
	FramePixels fp = frame_at({p}, 1000);
	EXPECT_EQ(fp.count(0x00ff00), win_w * win_h);
}

TEST_F(ShaderPartTest, AMainImageShaderDrawsItsGradientAtItsTime)
{
	// Red runs with x across the frame, blue is a quarter of the time in
	// seconds, green half the frame's height in pixels over 255.
	ShaderPart *p = make("gradient",
			"void mainImage(out vec4 fragColor, in vec2 fragCoord)\n"
			"{\n"
			"\tfragColor = vec4(fragCoord.x / iResolution.x, iResolution.y / 510.0, iTime * 0.25, 1.0);\n"
			"}\n");
	ASSERT_TRUE(p);
	FramePixels fp = frame_at({p}, 2000);
	for(int x : {0, win_w / 2, win_w - 1}) {
		// Samples sit at pixel centres: x = 0 gives 0.5/64·255 ≈ 1.99, which rounds to 2; x = 32
		// gives 129; x = 63 gives 253.
		int want = (int)((x + 0.5f) / win_w * 255.0f + 0.5f);
		// Green is 48/510·255 = 24, which is win_h/2. Blue is 2 s · 0.25 · 255 ≈ 128, since time
		// 2000 is two seconds.
		EXPECT_TRUE(near(fp.rgb(x, win_h / 2), want, win_h / 2, 128))
				<< x << ": " << std::hex << fp.rgb(x, win_h / 2);
	}
}

TEST_F(ShaderPartTest, BlendAddLaysItsLightOverTheOtherPart)
{
	ShaderPart *under = make("a_under", "void main() { gl_FragColor = vec4(0.25, 0.0, 0.5, 1.0); }\n");
	ShaderPart *over = make("b_over", "// blend: add\nvoid main() { gl_FragColor = vec4(0.5, 0.25, 0.0, 1.0); }\n");
	ASSERT_TRUE(under && over);
	// With add blending the colours sum: (0.25+0.5, 0+0.25, 0.5+0) = (0.75, 0.25, 0.5), which
	// reads as 191, 64, 128.
	FramePixels fp = frame_at({under, over}, 500);
	EXPECT_TRUE(near(fp.rgb(10, 10), 191, 64, 128)) << std::hex << fp.rgb(10, 10);
	// Without the directive it replaces what lies under it.
	ShaderPart *plain = make("b_plain", "void main() { gl_FragColor = vec4(0.5, 0.25, 0.0, 1.0); }\n");
	fp = frame_at({under, plain}, 500);
	// The plain part's own colour, 0.5 and 0.25, reads as 128 and 64, and the blue of the part
	// under it is gone.
	EXPECT_TRUE(near(fp.rgb(10, 10), 128, 64, 0)) << std::hex << fp.rgb(10, 10);
}

TEST_F(ShaderPartTest, UniformsBecomeTracksWithTheirDefaultsAndKeysChangeTheFrame)
{
	ShaderPart *p = make("tracked",
			"uniform float level; // 0.5\n"
			"uniform vec2 at;  // 0.25, 1\n"
			"uniform vec3 color_tint;\n"
			"void main() { gl_FragColor = vec4(level, at.x, at.y + color_tint.b, 1.0); }\n");
	ASSERT_TRUE(p);
	// Each vector component becomes a track of its own, in declaration order, whether or not the
	// uniform has a default comment.
	std::vector<std::string> want = {"level", "at.x", "at.y", "color_tint.r", "color_tint.g", "color_tint.b"};
	std::vector<std::string> got;
	for(const char *v : part_track_values("tracked")) got.push_back(v);
	EXPECT_EQ(got, want);
	std::vector<std::string> all = show_track_names();
	// Show-wide names carry the part name as a prefix; a shader part offers no camera tracks.
	EXPECT_NE(std::find(all.begin(), all.end(), "tracked:level"), all.end());
	EXPECT_EQ(std::find(all.begin(), all.end(), "tracked:cam.fov"), all.end()) << "no camera";

	FramePixels fp = frame_at({p}, 100);
	// The defaults give level 0.5 → 128 and at.x 0.25 → 64; at.y of 1 on its own already saturates
	// blue.
	EXPECT_TRUE(near(fp.rgb(5, 5), 128, 64, 255)) << std::hex << fp.rgb(5, 5);

	SyncTrack *t = sync_track("tracked:level");
	// A step key at row 0 holds its value from the start: level 1 makes red 255, and at.y 0 leaves
	// only color_tint.b in blue, which must read near 0.
	t->set_key(SyncKey{0, 1.0f, SYNC_STEP});
	sync_track("tracked:at.y")->set_key(SyncKey{0, 0.0f, SYNC_STEP});
	fp = frame_at({p}, 100);
	// The keys are cleared so the tracks fall back to their defaults after this test.
	t->clear();
	sync_track("tracked:at.y")->clear();
	EXPECT_TRUE(near(fp.rgb(5, 5), 255, 64, 0)) << std::hex << fp.rgb(5, 5);
}

TEST_F(ShaderPartTest, FeedbackSeesTheFrameBeforeAndARedrawChangesNothing)
{
	// Each frame adds a quarter to what the last one left.
	ShaderPart *p = make("echo",
			"// iChannel1: previous\n"
			"void mainImage(out vec4 c, in vec2 at)\n"
			"{\n"
			"\tvec3 last = iFrame == 0 ? vec3(0.0) : texture(iChannel1, at / iResolution.xy).rgb;\n"
			"\tc = vec4(last + vec3(0.25), 1.0);\n"
			"}\n");
	ASSERT_TRUE(p);
	dsys::add_part(p);
	dsys::start_part(p);
	// Three frames at 0, 40 and 80 leave 0.25, 0.5 and 0.75 in turn.
	for(unsigned long t = 0; t < 3 * 40; t += 40) dsys::draw_frame(t, false);
	// The last frame drawn again (paused, or after a reload) is the same.
	dsys::draw_frame(80, false);
	// If drawing the same time again counted as a new frame, the 0.75 would climb to 1.0 (255), so
	// 191 shows that a redraw is not stacked.
	dsys::draw_frame(80, false);
	FramePixels fp = read_frame();
	dsys::stop_part(p);
	dsys::remove_part(p);
	EXPECT_TRUE(near(fp.rgb(20, 20), 191, 191, 191)) << std::hex << fp.rgb(20, 20);
}

TEST_F(ShaderPartTest, ChannelsReadAnImageACubeMapAndWhatAnotherPartDrewIntoATarget)
{
	// A picture whose left half is blue and right half yellow.
	std::vector<uint32_t> pixels(8 * 8);
	// Columns 0 to 3 of each 8-pixel row get the first colour and columns 4 to 7 the second.
	for(int i = 0; i < 64; i++) pixels[i] = i % 8 < 4 ? 0xff0000ff : 0xffffff00;
	ASSERT_EQ(0, save_image("halves.tga", pixels.data(), 8, 8, IMG_FMT_TGA));
	ShaderPart *image = make("image",
			"// iChannel2: halves.tga\n"
			"void mainImage(out vec4 c, in vec2 at) { c = texture(iChannel2, at / iResolution.xy); }\n");
	ASSERT_TRUE(image);
	FramePixels fp = frame_at({image}, 0);
	// x = 8 lies in the left half of the 64-pixel frame and x = 56 in the right; the wider
	// tolerance of 8 allows for filtering.
	EXPECT_TRUE(near(fp.rgb(8, 20), 0, 0, 255, 8)) << std::hex << fp.rgb(8, 20);
	EXPECT_TRUE(near(fp.rgb(win_w - 8, 20), 255, 255, 0, 8)) << std::hex << fp.rgb(win_w - 8, 20);

	// A cube map whose +X face is red and every other face blue.
	std::string cube = "CUBE\n4\n";
	for(int face = 0; face < 6; face++) {
		// Face 0 is +X, the only red face; the other five are blue.
		std::vector<uint32_t> square(16, face == 0 ? 0xffff0000 : 0xff0000ff);
		std::string name = "face" + std::to_string(face) + ".tga";
		ASSERT_EQ(0, save_image(name.c_str(), square.data(), 4, 4, IMG_FMT_TGA));
		cube += name + "\n";
	}
	write_text("sky.cube", cube);
	ShaderPart *sky = make("sky",
			"// iChannel3: sky.cube\n"
			"void mainImage(out vec4 c, in vec2 at)\n"
			"{\n"
			"\tc = texture(iChannel3, at.x < 32.0 ? vec3(1.0, 0.0, 0.0) : vec3(-1.0, 0.0, 0.0));\n"
			"}\n");
	ASSERT_TRUE(sky);
	// Columns left of 32 look along +X and read red; x = 48 looks along −X and reads blue.
	fp = frame_at({sky}, 0);
	EXPECT_TRUE(near(fp.rgb(8, 20), 255, 0, 0, 8)) << std::hex << fp.rgb(8, 20);
	EXPECT_TRUE(near(fp.rgb(48, 20), 0, 0, 255, 8)) << std::hex << fp.rgb(48, 20);

	// "a_source" draws into t1 first; "b_reader" shows t1 where the frame
	// lies in it, and a green band where it has nothing of its own.
	ShaderPart *source = make("a_source", "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n");
	ShaderPart *reader = make("b_reader",
			"// iChannel1: t1\n"
			"void mainImage(out vec4 c, in vec2 at)\n"
			"{\n"
			"\tc = at.x < 8.0 ? vec4(0.0, 1.0, 0.0, 1.0) : texture(iChannel1, at / iChannelResolution[1].xy);\n"
			"}\n");
	ASSERT_TRUE(source && reader);
	// The source now draws into t1 and not onto the frame; it is put back on the frame before the
	// checks.
	source->set_target(dsys::RT_TEX1);
	fp = frame_at({source, reader}, 0);
	source->set_target(dsys::RT_FB);
	// x = 2 is inside the 8-pixel band that b_reader paints green itself; x = 30 shows the magenta
	// that a_source left in t1.
	EXPECT_TRUE(near(fp.rgb(2, 10), 0, 255, 0)) << std::hex << fp.rgb(2, 10);
	EXPECT_TRUE(near(fp.rgb(30, 10), 255, 0, 255)) << std::hex << fp.rgb(30, 10);
}

TEST_F(ShaderPartTest, BadFilesAreRefusedNamingTheFileAndTheLine)
{
	struct Case {
		const char *text;
		const char *message;
	} cases[] = {
		{"float f() { return 1.0; }\n", "parts/bad.glsl: neither mainImage"},
		{"// iChannel1: data/img/none.png\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:1: iChannel1: data/img/none.png cannot be read"},
		{"// blend: multiply\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:1: blend \"multiply\" is not understood"},
		{"\n// glow: 3\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:2: directive \"glow:\" is not understood"},
		{"// iChannel1: t7\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:1: render target t7 does not exist"},
		{"uniform int count;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:1: uniform count: type int is not supported"},
		{"uniform float a, b;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
			"parts/bad.glsl:1: uniform \"float a, b\" is not supported"},
		{"void main()\n{\n\tgl_FragColor = vec4(nothing);\n}\n", "parts/bad.glsl compile failed: 0:3("},
	};
	for(const Case &c : cases) {
		// A fresh capture for each case, so each message is looked for only in that case's own
		// log.
		LogCapture log;
		// A refused file gives null, so make records nothing and there is nothing to delete.
		EXPECT_FALSE(make("bad", c.text)) << c.text;
		EXPECT_TRUE(log.contains(c.message)) << c.text << "\n" << log.joined();
	}
}

// A part that draws nothing, standing for a built-in one.
class NamedPart : public dsys::Part {
public:
	explicit NamedPart(const char *name) : Part(name) {}

protected:
	void draw_part() override {}
};

TEST_F(ShaderPartTest, APartsFolderAddsPartsAfterTheBuiltInOnesAndKeepsTheirNames)
{
	mkdir("folder", 0777);
	write_text("folder/tunnel.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
	write_text("folder/zz_good.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
	write_text("folder/zz_broken.glsl", "void nothing() {}\n");
	write_text("folder/notes.txt", "not a part\n");
	// parts begins with the built-in tunnel; add_shader_parts appends the parts it builds to this
	// list and also returns them.
	std::vector<dsys::Part *> parts = {new NamedPart("tunnel")};
	LogCapture log;
	std::vector<dsys::Part *> made_now = add_shader_parts("folder", &parts);
	// Every entry in parts, the built-in one included, goes to made to be deleted in TearDown.
	for(size_t i = 1; i < parts.size(); i++) made.push_back(parts[i]);
	made.push_back(parts[0]);

	// Only zz_good is built: tunnel clashes with the built-in name, zz_broken has no main, and
	// notes.txt is not a .glsl file.
	ASSERT_EQ(made_now.size(), 1u);
	std::vector<std::string> names;
	for(dsys::Part *p : made_now) names.push_back(p->get_name());
	EXPECT_NE(std::find(names.begin(), names.end(), "zz_good"), names.end());
	EXPECT_EQ(std::find(names.begin(), names.end(), "tunnel"), names.end());
	EXPECT_EQ(std::find(names.begin(), names.end(), "zz_broken"), names.end());
	EXPECT_TRUE(log.contains("folder/tunnel.glsl: a built-in part is named tunnel")) << log.joined();
	EXPECT_TRUE(log.contains("folder/zz_broken.glsl: the show goes on without part zz_broken")) << log.joined();
	EXPECT_STREQ(parts[0]->get_name(), "tunnel");

	// Taking the folder up again adds nothing twice.
	EXPECT_TRUE(add_shader_parts("folder", &parts).empty());
	for(const char *f : {"folder/tunnel.glsl", "folder/zz_good.glsl", "folder/zz_broken.glsl", "folder/notes.txt"}) {
		remove(f);
	}
}

TEST_F(ShaderPartTest, ASavedFileIsTakenUpAndABrokenOneLeavesThePreviousRunning)
{
	ShaderPart *p = make("live", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
	ASSERT_TRUE(p);
	std::vector<dsys::Part *> parts = {p};
	write_text("parts/live.glsl", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
	// The matching part is rebuilt in place, so p stays valid and now draws blue.
	EXPECT_TRUE(shader_part_file_changed("parts/live.glsl", parts));
	EXPECT_EQ(frame_at({p}, 0).count(0x0000ff), win_w * win_h);

	LogCapture log;
	write_text("parts/live.glsl", "void main() { gl_FragColor = vec4(broken); }\n");
	// A file that fails still counts as one of the show's files; the rebuild is refused and the
	// blue version keeps running.
	EXPECT_TRUE(shader_part_file_changed("parts/live.glsl", parts));
	EXPECT_TRUE(log.contains("parts/live.glsl compile failed: 0:1(")) << log.joined();
	EXPECT_TRUE(log.contains("part live keeps the previous version")) << log.joined();
	EXPECT_EQ(frame_at({p}, 0).count(0x0000ff), win_w * win_h);

	// Only files in the parts folder are the shader parts' concern.
	EXPECT_FALSE(shader_part_file_changed("sdr/live.glsl", parts));
	// A new file there is reported as handled even though no part exists for it yet.
	EXPECT_TRUE(shader_part_file_changed("parts/new_one.glsl", parts)) << "left for the script's reload";
}

TEST_F(ShaderPartTest, TheEditorsProjectGainsTheNewTracksAndKeepsEveryKey)
{
	RocketProject old;
	old.rows = 900;
	old.bookmarks = {0, 256};
	old.tracks.push_back(RocketTrack{"show:fade", {{0, 1.0f, SYNC_LINEAR}, {64, 0.0f, SYNC_STEP}}});
	old.tracks.push_back(RocketTrack{"mine:x", {{3, 2.5f, SYNC_SMOOTH}}});
	// The project is written before the part exists, so its speed track must come from
	// add_offered_tracks.
	ASSERT_TRUE(write_rocket_project("show.rocket", old));
	ASSERT_TRUE(make("projected", "uniform float speed; // 2\nvoid main() { gl_FragColor = vec4(speed); }\n"));

	int added = 0;
	ASSERT_TRUE(add_offered_tracks("show.rocket", &added));
	RocketProject now;
	std::string why;
	ASSERT_TRUE(read_rocket_project("show.rocket", &now, &why)) << why;
	// Added tracks follow the two original ones, and added counts exactly those beyond the first
	// two.
	EXPECT_EQ(added, (int)now.tracks.size() - 2);
	EXPECT_EQ(now.rows, 900u);
	EXPECT_EQ(now.bookmarks, old.bookmarks);
	// Both original tracks keep their names and every key's row and value.
	for(size_t i = 0; i < 2; i++) {
		EXPECT_EQ(now.tracks[i].name, old.tracks[i].name);
		ASSERT_EQ(now.tracks[i].keys.size(), old.tracks[i].keys.size());
		for(size_t k = 0; k < old.tracks[i].keys.size(); k++) {
			EXPECT_EQ(now.tracks[i].keys[k].row, old.tracks[i].keys[k].row);
			EXPECT_EQ(now.tracks[i].keys[k].value, old.tracks[i].keys[k].value);
		}
	}
	bool found = false;
	for(const RocketTrack &t : now.tracks) found = found || t.name == "projected:speed";
	EXPECT_TRUE(found);
	// Once there, nothing more is added.
	ASSERT_TRUE(add_offered_tracks("show.rocket", &added));
	// A track that is already in the project is not offered again, so the count drops to 0.
	EXPECT_EQ(added, 0);
}

// The parts the director's hooks below work on, as the program's own.
std::vector<dsys::Part *> director_parts;

bool director_part_file_changed(const std::string &path)
{
	// The director's save hook, bound to this test's own part list.
	return shader_part_file_changed(path, director_parts);
}

void director_takes_up_new_parts()
{
	// New parts are only registered with dsys here, not started; starting them is left to the demo
	// script.
	for(dsys::Part *p : add_shader_parts("parts", &director_parts)) dsys::add_part(p);
}

double director_clock()
{
	// A fixed time of 1000, matching the time the director test draws at.
	return 1000.0;
}

TEST_F(ShaderPartTest, DirectorModeBuildsOnSaveAndTakesUpNewFilesWithTheScript)
{
	ShaderPart *live = make("dlive", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
	ASSERT_TRUE(live);
	// From here the test deletes dlive itself through director_parts, so TearDown must not.
	made.clear();  // owned by director_parts from here
	director_parts = {live};
	dsys::add_part(live);
	// dlive starts at time 0 and stays running until END at 9000, which covers every frame drawn
	// at 1000.
	write_text("demoscript", "0 START_PART dlive\n9000 END\n");
	dsys::set_demo_script("demoscript");
	dsys::set_clock_sources(director_clock, 0);
	ASSERT_TRUE(dsys::start_demo());
	ASSERT_EQ(dsys::run_due_commands(1000), 0);
	std::vector<std::set<std::string>> files;
	DirectorSetup setup = {&director_parts, &files, 0, "no.cues", "no.ogg", "parts",
		director_part_file_changed, director_takes_up_new_parts};
	director_start(setup);

	write_text("parts/dlive.glsl", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
	// This goes through director_part_file_changed, which rebuilds dlive in place as blue.
	director_reload({"parts/dlive.glsl"});
	dsys::draw_frame(1000, false);
	EXPECT_EQ(read_frame().count(0x0000ff), win_w * win_h) << "built again on save";

	LogCapture log;
	write_text("parts/dlive.glsl", "void main() { gl_FragColor = vec4(oops); }\n");
	director_reload({"parts/dlive.glsl"});
	// In director mode the compile error reaches the log with the "E: " prefix.
	EXPECT_TRUE(log.contains("E: parts/dlive.glsl compile failed: 0:1(")) << log.joined();
	dsys::draw_frame(1000, false);
	EXPECT_EQ(read_frame().count(0x0000ff), win_w * win_h) << "the previous one runs on";

	// A new file waits for the script, which may then start it.
	write_text("parts/dnew.glsl", "// blend: add\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
	director_reload({"parts/dnew.glsl"});
	// Saving a new file does not yet register its part.
	EXPECT_FALSE(dsys::get_part("dnew"));
	write_text("demoscript", "0 START_PART dlive\n0 START_PART dnew\n9000 END\n");
	// Reloading the script calls director_takes_up_new_parts, which registers dnew, and the new
	// script then starts it.
	director_reload({"demoscript"});
	ASSERT_TRUE(dsys::get_running("dnew")) << log.joined();
	dsys::draw_frame(1000, false);
	// dnew adds green over dlive's blue, giving cyan everywhere.
	EXPECT_EQ(read_frame().count(0x00ffff), win_w * win_h);

	dsys::end_demo();
	// The suite's clock is put back for the tests that follow.
	dsys::set_clock_sources(clock_at_zero, 0);
	for(dsys::Part *p : director_parts) delete p;
	director_parts.clear();
	remove("parts/dlive.glsl");
	remove("parts/dnew.glsl");
}

// On a 16:9 window the part fills the frame; with "aspect = 4:3" it fills
// the 4:3 frame between black bars, as the other parts do.
TEST(ShaderPartFrame, FillsTheFrameAndKeepsTheShowsAspect)
{
	// These shadow the suite's 64 × 48 with a 16:9 window.
	const int win_w = 480, win_h = 270;
	for(bool boxed : {false, true}) {
		SCOPED_TRACE(boxed ? "aspect = 4:3" : "the window's own shape");
		GraphicsInitParameters gip = any_window_parameters(win_w, win_h, false);
		gip.boxed_4_3 = boxed;
		ASSERT_TRUE(open_gl_scratch_with(gip));
		write_text("ramp.glsl",
				"void mainImage(out vec4 c, in vec2 at) { c = vec4(at.x / iResolution.x, 1.0, 0.0, 1.0); }\n");
		{
			// The part is destroyed at the end of this block, after its frame has been drawn.
			std::unique_ptr<ShaderPart> p(ShaderPart::load("ramp", "ramp.glsl"));
			ASSERT_TRUE(p);
			dsys::set_clock_sources(clock_at_zero, 0);
			dsys::add_part(p.get());
			dsys::start_part(p.get());
			dsys::draw_frame(0, false);
			dsys::stop_part(p.get());
		}
		present_frame();
		// In boxed mode this binds the window's own framebuffer, so the read sees the presented
		// window with its bars.
		if(boxed) glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
		std::vector<unsigned char> px((size_t)win_w * win_h * 4);
		glFinish();
		glReadPixels(0, 0, win_w, win_h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		present_done();
		// Returns the RGBA bytes of column x on the middle row.
		auto at = [&](int x) { return &px[((size_t)(win_h / 2) * win_w + x) * 4]; };
		// A 4:3 frame that keeps the full 270-pixel height is 360 wide, which leaves 120 pixels
		// for the two bars.
		FrameRect f = boxed ? fit_frame_in_window(win_w, win_h, 4.0f / 3.0f) : FrameRect{0, 0, win_w, win_h};
		// Green across the frame, red rising from its left edge to its right.
		EXPECT_GT(at(f.x)[1], 250);
		EXPECT_LT(at(f.x)[0], 4);
		EXPECT_GT(at(f.x + f.w - 1)[0], 250);
		// The middle of the ramp reads near half red only if iResolution is the frame's size and
		// not the window's.
		EXPECT_NEAR(at(f.x + f.w / 2)[0], 128, 3);
		if(boxed) {
			// The pixels just outside the frame on each side must have no green, so they belong to
			// the bars.
			EXPECT_EQ(at(f.x - 1)[1], 0) << "bar on the left";
			EXPECT_EQ(at(f.x + f.w)[1], 0) << "bar on the right";
		}
		// The context is closed each round so the next round opens one with its own parameters.
		close_gl_scratch();
	}
}

}  // namespace
