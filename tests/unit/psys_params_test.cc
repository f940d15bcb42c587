// Random ranges and the particle description reader, without a display:
// textures the files name are registered with the manager beforehand (no
// pixels, so no OpenGL), or are missing.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gfx/curves.h"
#include "log_capture.h"
#include "math/spline.h"
#include "quelmar/fuzzy.h"
#include "quelmar/particles.h"
#include "quelmar/psys_params.h"
#include "quelmar/texman.h"
#include "scratch_path.h"

namespace {

// Scratch files and the expected log text in the number test both come from this one path.
std::string temp_path(const std::string &name)
{
	return scratch_path("psys_params_test", name);
}

// Writes the text to a private file and removes it again at the end.
class TempFile {
public:
	// The stream is closed when the constructor returns, so the whole text is on disk before any
	// reader opens it.
	TempFile(const std::string &name, const std::string &text) : path_(temp_path(name))
	{
		std::ofstream out(path_, std::ios::binary);
		out << text;
	}
	// In loops that reuse a name, each iteration's object removes its file before the next one
	// writes it.
	~TempFile() { remove(path_.c_str()); }
	const char *path() const { return path_.c_str(); }

private:
	std::string path_;
};

// A texture known to the manager under the name, without pixels.
Texture *registered_texture(const char *name)
{
	// Reuses an earlier registration, so tests that ask for the same name get the same object and
	// can compare pointers.
	if(Texture *tex = find_texture(name)) return tex;
	// Made without pixel data, so no OpenGL context is needed.
	Texture *tex = new Texture(-1, -1, TEX_DIM_2D);
	add_texture(tex, name);
	return tex;
}

void expect_fuzzy(const Fuzzy &f, float value, float range)
{
	EXPECT_FLOAT_EQ(f.value, value);
	EXPECT_FLOAT_EQ(f.range, range);
}

void expect_color(const Color &c, float r, float g, float b, float a)
{
	EXPECT_FLOAT_EQ(c.r, r);
	EXPECT_FLOAT_EQ(c.g, g);
	EXPECT_FLOAT_EQ(c.b, b);
	EXPECT_FLOAT_EQ(c.a, a);
}

TEST(Fuzzy, ZeroRangeIsExactAndDrawsNothing)
{
	// Seeding twice with the same seed and comparing the next rand() shows that a zero range draws
	// no random number.
	srand(11);
	int expected = rand();
	srand(11);
	EXPECT_EQ(Fuzzy(3.5f, 0.0f)(), 3.5f);
	EXPECT_EQ(rand(), expected);
}

TEST(Fuzzy, SamplesSpreadOverTheRangeAroundTheValue)
{
	srand(3);
	// The range is the full width: value 10 with range 4 gives samples in [8, 12], and 2000 draws
	// should come within 0.1 of both ends.
	Fuzzy f(10.0f, 4.0f);
	float lo = 100, hi = -100;
	for(int i = 0; i < 2000; i++) {
		float v = f();
		ASSERT_GE(v, 8.0f);
		ASSERT_LE(v, 12.0f);
		lo = std::min(lo, v);
		hi = std::max(hi, v);
	}
	EXPECT_LT(lo, 8.1f);
	EXPECT_GT(hi, 11.9f);
}

TEST(Fuzzy, VectorDrawsZThenYThenX)
{
	FuzzyVec3 fv(Fuzzy(0, 1), Fuzzy(10, 1), Fuzzy(20, 1));
	srand(5);
	// With seed 5 the three frand(1) draws land on z, y and x in that order; with range 1 each
	// component is its value plus its draw minus 0.5.
	float rz = frand(1), ry = frand(1), rx = frand(1);
	srand(5);
	Vector3 v = fv();
	EXPECT_FLOAT_EQ(v.x, rx - 0.5f);
	EXPECT_FLOAT_EQ(v.y, 10 + ry - 0.5f);
	EXPECT_FLOAT_EQ(v.z, 20 + rz - 0.5f);
}

TEST(PsysParams, DefaultsOfANewRecord)
{
	ParticleSysParams p;
	expect_fuzzy(p.size, 0, 0);
	EXPECT_EQ(p.size_end, -1.0f);
	EXPECT_EQ(p.friction, 0.95f);
	expect_fuzzy(p.spawn_offset_curve_area, 0.5f, 1.0f);
	EXPECT_EQ(p.src_blend, BLEND_SRC_ALPHA);
	EXPECT_EQ(p.dest_blend, BLEND_ONE);
	expect_color(p.start_color, 1, 1, 1, 1);
	expect_color(p.halo_color, 1, 1, 1, 1);
	EXPECT_FALSE(p.texture || p.halo || p.spawn_offset_curve || p.big_particles);
}

TEST(PsysParams, EveryKeyReachesItsField)
{
	// Registered first so that the tex: and halo: keys resolve without image files.
	Texture *flame = registered_texture("psys_test_flame.png");
	Texture *glow = registered_texture("psys_test_glow.png");
	// Curve file: a header line, a name, the spline type, a point count of 2 and two points.
	TempFile curve("offset.curve",
		"curve_quelmar\noffset\ncatmullrom\n2\n0 0 0\n4 0 0\n");
	// A "-r" key sets the range of the same field; vector values are comma-separated; blanks
	// around the colon and trailing comments are allowed.
	TempFile file("all.psys", std::string(
		"# everything once\n"
		"psize: 34\npsize-r: 12\npsize_end: 8\n"
		"life: 0.9\nlife-r : 0.5   # blanks anywhere\n"
		"birth-rate: 140\nbirth-rate-r: 30\n"
		"grav: 0, 0.012, 0\n"
		"shoot: 1,2,3\nshoot-r: 0.1,0.2,0.3\n"
		"friction: 0.97\n"
		"spawn_off: 4,5,6\nspawn_off-r: 12,2,12\n"
		"spawn_offset_curve: ") + curve.path() + "\n"
		"tex: psys_test_flame.png\n"
		"color_start: 1,0.75,0.3,0.8\ncolor_end: 0.9,0.15,0.02,0\n"
		"rot: 2\nglob_rot: 0.25\n"
		"blend_src: 1-srca\nblend_dest: 0\n"
		"halo: psys_test_glow.png\nhalo_color: 1,0.5,0.15,0.35\n"
		"halo_size: 2000\nhalo_size-r: 300\nhalo_rot: 0.5\n"
		"big_particles: true\n");

	ParticleSysParams p;
	LogCapture log;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	// A fully valid file must log nothing at all.
	EXPECT_TRUE(log.messages().empty()) << log.joined();

	expect_fuzzy(p.size, 34, 12);
	EXPECT_FLOAT_EQ(p.size_end, 8);
	expect_fuzzy(p.life, 0.9f, 0.5f);
	expect_fuzzy(p.birth_rate, 140, 30);
	EXPECT_FLOAT_EQ(p.gravity.y, 0.012f);
	expect_fuzzy(p.shoot.x, 1, 0.1f);
	expect_fuzzy(p.shoot.y, 2, 0.2f);
	expect_fuzzy(p.shoot.z, 3, 0.3f);
	EXPECT_FLOAT_EQ(p.friction, 0.97f);
	expect_fuzzy(p.spawn_offset.x, 4, 12);
	expect_fuzzy(p.spawn_offset.y, 5, 2);
	expect_fuzzy(p.spawn_offset.z, 6, 12);
	ASSERT_TRUE(p.spawn_offset_curve);
	EXPECT_EQ(p.spawn_offset_curve->get_point_count(), 2);
	EXPECT_EQ(p.texture, flame);
	expect_color(p.start_color, 1, 0.75f, 0.3f, 0.8f);
	expect_color(p.end_color, 0.9f, 0.15f, 0.02f, 0);
	EXPECT_FLOAT_EQ(p.rot, 2);
	EXPECT_FLOAT_EQ(p.glob_rot, 0.25f);
	// "1-srca" maps to ONE_MINUS_SRC_ALPHA and "0" to ZERO.
	EXPECT_EQ(p.src_blend, BLEND_ONE_MINUS_SRC_ALPHA);
	EXPECT_EQ(p.dest_blend, BLEND_ZERO);
	EXPECT_EQ(p.halo, glow);
	expect_color(p.halo_color, 1, 0.5f, 0.15f, 0.35f);
	expect_fuzzy(p.halo_size, 2000, 300);
	EXPECT_FLOAT_EQ(p.halo_rot, 0.5f);
	EXPECT_TRUE(p.big_particles);
}

// The record owns its spawn curve: the systems it is copied into keep the
// curve after the record is gone, and the last copy frees it (a repeated
// key frees the curve it replaces). AddressSanitizer sees any slip.
TEST(PsysParams, TheSpawnCurveLivesAsLongAsACopyOfTheRecord)
{
	TempFile first("first.curve", "curve_quelmar\nfirst\ncatmullrom\n2\n0 0 0\n4 0 0\n");
	// The 2- and 3-point curves show which file the repeated key left in place.
	TempFile second("second.curve", "curve_quelmar\nsecond\ncatmullrom\n3\n0 0 0\n4 0 0\n8 0 0\n");
	TempFile file("curved.psys", std::string("spawn_offset_curve: ") + first.path() + "\n"
		"spawn_offset_curve: " + second.path() + "\n");

	// A weak pointer watches the curve without keeping it alive.
	std::weak_ptr<const Curve> watch;
	{
		ParticleSystem a, b;
		{
			// The loaded record goes out of scope here; a and b keep their own copies and, with
			// them, the curve.
			ParticleSysParams p;
			ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
			watch = p.spawn_offset_curve;
			a.set_params(p);
			b.set_params(p);
		}
		ParticleSysParams copy = *a.get_params();
		// Assigning over a copy that already holds the same curve must neither free it nor add a
		// reference.
		copy = *b.get_params();
		ASSERT_TRUE(b.get_params()->spawn_offset_curve);
		// Three points: the second key replaced the first curve.
		EXPECT_EQ(a.get_params()->spawn_offset_curve->get_point_count(), 3);
		EXPECT_EQ(b.get_params()->spawn_offset_curve.get(), a.get_params()->spawn_offset_curve.get());
		EXPECT_FALSE(watch.expired());
	}
	// Only when both systems and the copy are gone is the curve freed.
	EXPECT_TRUE(watch.expired());
}

TEST(PsysParams, BlendNames)
{
	const struct {
		const char *name;
		BlendingFactor factor;
	} cases[] = {
		{"0", BLEND_ZERO}, {"1", BLEND_ONE}, {"srcc", BLEND_SRC_COLOR},
		{"srca", BLEND_SRC_ALPHA}, {"1-srcc", BLEND_ONE_MINUS_SRC_COLOR},
		{"1-srca", BLEND_ONE_MINUS_SRC_ALPHA}, {"1-dstc", BLEND_ONE_MINUS_DST_COLOR}
	};
	for(const auto &c : cases) {
		TempFile file("blend.psys", std::string("blend_src: ") + c.name +
				"\nblend_dest: " + c.name + "\n");
		ParticleSysParams p;
		ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
		EXPECT_EQ(p.src_blend, c.factor) << c.name;
		EXPECT_EQ(p.dest_blend, c.factor) << c.name;
	}
}

TEST(PsysParams, ColorSetsBothEndsAndThreeComponentsGiveAlphaZero)
{
	// "color" sets both ends; a missing component reads as 0, so three values give alpha 0 and
	// halo_color's two give b and a 0.
	TempFile file("color.psys", "color: 1,0,0\nhalo_color: 0,1\n");
	ParticleSysParams p;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	expect_color(p.start_color, 1, 0, 0, 0);
	expect_color(p.end_color, 1, 0, 0, 0);
	expect_color(p.halo_color, 0, 1, 0, 0);
}

TEST(PsysParams, UnknownKeysAreSkippedAndTheLastOfTwoWins)
{
	// Keys are case-sensitive: "Life", "lifespan" and "whatever" are ignored without a log line,
	// and the last "life" gives 2.
	TempFile file("unknown.psys",
		"life: 1\nLife: 7\nlifespan: 8\nwhatever: 1,2,3\npsize: 3\nlife: 2\n");
	ParticleSysParams p;
	LogCapture log;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	EXPECT_TRUE(log.messages().empty()) << log.joined();
	expect_fuzzy(p.life, 2, 0);
	expect_fuzzy(p.size, 3, 0);
}

TEST(PsysParams, OnlyTheGivenKeysChangeButShootAndOffsetAreAlwaysRewritten)
{
	ParticleSysParams p;
	p.life = Fuzzy(5, 1);
	p.rot = 3;
	p.big_particles = true;
	p.shoot = FuzzyVec3(Fuzzy(1, 1), Fuzzy(1, 1), Fuzzy(1, 1));
	p.spawn_offset = p.shoot;

	// Only "true" sets the flag; nothing clears it.
	TempFile file("partial.psys", "shoot-r: 0,0.5,0\npsize: 4\nbig_particles: false\n");
	// Only shoot-r is given, yet shoot comes back with value 0 on every axis and range 0 on x and
	// z, and spawn_offset, not named at all, is reset as well.
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	expect_fuzzy(p.life, 5, 1);
	EXPECT_EQ(p.rot, 3);
	// "false" leaves the flag as it was.
	EXPECT_TRUE(p.big_particles);
	expect_fuzzy(p.size, 4, 0);
	expect_fuzzy(p.shoot.x, 0, 0);
	expect_fuzzy(p.shoot.y, 0, 0.5f);
	expect_fuzzy(p.spawn_offset.x, 0, 0);
	expect_fuzzy(p.spawn_offset.z, 0, 0);
}

TEST(PsysParams, MissingResourcesAreLoggedAndTheFieldKeepsItsValue)
{
	Texture *flame = registered_texture("psys_test_flame.png");
	ParticleSysParams p;
	p.texture = flame;
	TempFile file("missing.psys",
		"tex: no_such_flame.png\nhalo: no_such_halo.png\n"
		"spawn_offset_curve: no_such.curve\nblend_src: 2-srca\nlife: 1\n");
	LogCapture log;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	EXPECT_TRUE(log.contains("E: Could not load texture: \"no_such_flame.png\"")) << log.joined();
	EXPECT_TRUE(log.contains("E: Could not load texture: \"no_such_halo.png\""));
	EXPECT_TRUE(log.contains("psys: could not load spawn offset curve: no_such.curve"));
	EXPECT_TRUE(log.contains("psys: invalid blend specification: 2-srca"));
	// The failed tex: line keeps the texture set before; halo and the curve stay null and the
	// blend stays at its default.
	EXPECT_EQ(p.texture, flame);
	EXPECT_EQ(p.halo, nullptr);
	EXPECT_EQ(p.spawn_offset_curve, nullptr);
	EXPECT_EQ(p.src_blend, BLEND_SRC_ALPHA);
	expect_fuzzy(p.life, 1, 0);  // the lines after the failures still count
}

TEST(PsysParams, NumbersMayBeSignedOrStartWithAPointAndGarbageIsRefused)
{
	ParticleSysParams p;
	p.friction = 0.5f;
	p.gravity = Vector3(1, 1, 1);
	TempFile file("numbers.psys",
		"rot: -2\nlife: .5\nfriction: fast\ngrav: 0,x,0\npsize_end: 0\n");
	LogCapture log;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	EXPECT_EQ(p.rot, -2);
	expect_fuzzy(p.life, 0.5f, 0);
	EXPECT_EQ(p.size_end, 0);
	// "fast" is refused and friction keeps 0.5; one bad part in grav refuses the whole vector, so
	// y stays 1.
	EXPECT_EQ(p.friction, 0.5f);
	EXPECT_EQ(p.gravity.y, 1);
	EXPECT_TRUE(log.contains("invalid value for friction: \"fast\"")) << log.joined();
	EXPECT_TRUE(log.contains("invalid value for grav: \"0,x,0\""));
	// The log line names the file's full path.
	EXPECT_TRUE(log.contains(temp_path("numbers.psys")));
}

TEST(PsysParams, AReadCutShortByTheReaderIsReported)
{
	// The reader stops at a line of blanks or an indented comment; what
	// follows is lost, and that must not pass unnoticed.
	const char *texts[] = {"life: 1\n \npsize: 3\n", "life: 1\n  # note\npsize: 3\n"};
	for(const char *text : texts) {
		TempFile file("cut.psys", text);
		ParticleSysParams p;
		LogCapture log;
		ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
		expect_fuzzy(p.life, 1, 0);
		EXPECT_TRUE(log.contains(std::string("W: psys: ") + file.path() +
				": reading stopped at a line without ':'")) << log.joined();
	}

	// Comments at the start of a line, trailing comments and empty lines
	// are fine.
	TempFile file("whole.psys", "# head: note\n\nlife: 1 # a: b\n\npsize: 3\n");
	ParticleSysParams p;
	LogCapture log;
	ASSERT_TRUE(psys::load_particle_sys_params(file.path(), &p));
	expect_fuzzy(p.size, 3, 0);
	EXPECT_TRUE(log.messages().empty()) << log.joined();
}

TEST(PsysParams, AnUnreadableFileLeavesTheRecordUntouched)
{
	ParticleSysParams p;
	p.shoot = FuzzyVec3(Fuzzy(1, 0), Fuzzy(2, 0), Fuzzy(3, 0));
	// Both a missing file and a null path return false and leave the record's fields as they were.
	EXPECT_FALSE(psys::load_particle_sys_params(temp_path("absent.psys").c_str(), &p));
	EXPECT_FALSE(psys::load_particle_sys_params(0, &p));
	expect_fuzzy(p.shoot.z, 3, 0);
}

}  // namespace
