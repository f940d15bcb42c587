// Particle systems drawn on a real context in front of a camera at the
// origin looking down +z: point sprites (batched and one by one), the quad
// fallback, halos, and the show's own descriptions.
#include <limits.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/particles.h"
#include "quelmar/render_state.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

const int win_w = 128, win_h = 96;
// Point sizes are pixels of a taller frame; this many of them make one of
// this window's.
const float size_per_pixel = POINT_SIZE_FRAME_HEIGHT / win_h;
const uint32_t red = 0xff0000, green = 0x00ff00, black = 0;

class ParticlesTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		// An opaque white texture, so particles show their own colour.
		white = new Texture(-1, -1, TEX_DIM_2D);
		Buffer<unsigned int> pixels;
		pixels.width = pixels.height = 8;
		pixels.data = new unsigned int[64];
		for(int i = 0; i < 64; i++) pixels.data[i] = 0xffffffff;
		white->set_pixel_data(pixels);
		add_texture(white, "white");
	}
	static void TearDownTestSuite() { close_gl_scratch(); }

	void SetUp() override
	{
		set_matrix(XFORM_WORLD, Matrix4x4());
		set_matrix(XFORM_VIEW, Matrix4x4());
		set_matrix(XFORM_PROJECTION, create_projection_matrix(quarter_pi, 1.333333f, 1, 1000));
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
	}

	// A system 10 units ahead whose red particles stay where they are
	// born, updated until a few of them exist.
	static ParticleSysParams red_params()
	{
		ParticleSysParams p;
		p.birth_rate = Fuzzy(50, 0);
		p.life = Fuzzy(10, 0);
		p.size = Fuzzy(30 * size_per_pixel, 0);
		p.texture = white;
		p.start_color = p.end_color = Color(1, 0, 0, 1);
		return p;
	}

	static ParticleSystem *red_system()
	{
		ParticleSystem *ps = new ParticleSystem;
		ps->set_params(red_params());
		ps->set_position(Vector3(0, 0, 10), LOCAL_PRS_TIME);
		return ps;
	}

	static void run(ParticleSystem *ps, unsigned long until_msec)
	{
		psys::set_global_time(0);
		ps->update();
		psys::set_global_time(until_msec);
		ps->update();
	}

	static Texture *white;
};

Texture *ParticlesTest::white;

TEST_F(ParticlesTest, ParticlesAppearInFrontOfTheCamera)
{
	const struct {
		const char *name;
		bool needs_sprites;  // skipped where the driver has none
		bool no_psprites, big_particles, textured;
		float rot, size_range;
	} cases[] = {
		{"sprites in one batch", true, false, false, true, 0, 0},
		{"sprites one by one (rotating)", true, false, false, true, 1, 0},
		{"sprites one by one (sizes vary)", true, false, false, true, 0, 4},
		{"untextured sprites", true, false, false, false, 0, 0},
		{"quads without sprites", false, true, false, true, 1, 0},
		{"quads for big particles", false, false, true, true, 0, 0},
	};
	bool have_sprites = quelmar_state::sys_caps.point_sprites;
	for(const auto &c : cases) {
		if(c.needs_sprites && !have_sprites) continue;
		SetUp();
		ParticleSystem *ps = red_system();
		ps->no_psprites = c.no_psprites;
		ParticleSysParams *p = ps->get_params();
		p->big_particles = c.big_particles;
		p->rot = c.rot;
		p->size.range = c.size_range;
		if(!c.textured) p->texture = 0;
		run(ps, 100);
		ASSERT_FALSE(ps->particle_list.empty());
		ps->draw();

		FramePixels f = read_frame();
		EXPECT_EQ(f.rgb(win_w / 2, win_h / 2), red) << c.name;
		EXPECT_GT(f.count(red), 16) << c.name;
		// Nothing far from the emitter.
		EXPECT_EQ(f.count(black, 0, 0, win_w / 4, win_h), win_w / 4 * win_h) << c.name;
		delete ps;
	}
}

TEST_F(ParticlesTest, SpritesAreSizedInPixelsScaledToTheFrame)
{
	if(!quelmar_state::sys_caps.point_sprites) GTEST_SKIP() << "no point sprites";
	// At 10 units the distance attenuation leaves the size as it is, in
	// pixels of the taller frame: here a square of 30 pixels, a third of
	// the window's height as in a frame of any height.
	ParticleSystem *ps = red_system();
	run(ps, 100);
	ps->draw();
	int n = read_frame().count(red);
	EXPECT_GT(n, 26 * 26);
	EXPECT_LT(n, 34 * 34);
	delete ps;
}

TEST_F(ParticlesTest, TurningSpritesCoverThePixelsOfStillOnes)
{
	if(!quelmar_state::sys_caps.point_sprites) GTEST_SKIP() << "no point sprites";
	// Sprites that turn go to the card as squares in one batch; they must
	// land where point sprites of the same size do, near and far, in the
	// middle and off to the side.
	const Vector3 places[] = {Vector3(0, 0, 10), Vector3(-4, 2, 20), Vector3(9, -5, 40)};
	auto draw_turning = [&](float rot) {
		SetUp();
		ParticleSystem ps;
		ps.set_params(red_params());
		ps.get_params()->rot = rot;
		for(const Vector3 &at : places) {
			BillboardParticle *p = new BillboardParticle;
			p->set_position(at, LOCAL_PRS_TIME);
			p->size = 24.0f * size_per_pixel;
			p->color = Color(1, 0, 0, 1);
			ps.particle_list.push_back(p);
		}
		ps.draw();
		return read_frame();
	};
	FramePixels still = draw_turning(0.0f), turning = draw_turning(1.0f);

	int differ = 0;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w; x++) {
			if((still.rgb(x, y) == red) != (turning.rgb(x, y) == red)) differ++;
		}
	}
	int lit = still.count(red);
	EXPECT_GT(lit, 24 * 24);
	// A row or column of pixels at a square's edge may round the other way.
	EXPECT_LE(differ, lit / 10);
}

TEST_F(ParticlesTest, NothingShowsOfParticlesWithoutLifeOrOfADisabledSystem)
{
	ParticleSystem *ps = red_system();
	ps->get_params()->life = Fuzzy(0, 0);
	run(ps, 100);
	ps->draw();
	EXPECT_EQ(read_frame().count(black), win_w * win_h);
	delete ps;

	LogCapture log;
	ParticleSystem broken("no_such.psys");
	broken.set_params(red_params());
	broken.get_params()->halo = white;
	broken.set_position(Vector3(0, 0, 10), LOCAL_PRS_TIME);
	run(&broken, 100);
	broken.draw();
	EXPECT_EQ(read_frame().count(black), win_w * win_h);
}

TEST_F(ParticlesTest, HaloGlowsAtTheEmitter)
{
	ParticleSystem ps;
	ParticleSysParams *p = ps.get_params();
	p->halo = white;
	p->halo_color = Color(0, 1, 0, 1);
	p->halo_size = Fuzzy(100, 0);  // a half-edge of one unit
	ps.set_position(Vector3(0, 0, 10), LOCAL_PRS_TIME);
	run(&ps, 100);
	ps.draw();

	FramePixels f = read_frame();
	EXPECT_EQ(f.rgb(win_w / 2, win_h / 2), green);
	// About 22 pixels across at this distance and field of view.
	EXPECT_GT(f.count(green), 18 * 18);
	EXPECT_LT(f.count(green), 26 * 26);
	EXPECT_EQ(f.count(black, 0, 0, win_w / 4, win_h), win_w / 4 * win_h);
}

TEST_F(ParticlesTest, TheShowsDescriptionsLoadAndBurn)
{
	char cwd[PATH_MAX];
	ASSERT_TRUE(getcwd(cwd, sizeof cwd));
	ASSERT_EQ(chdir(SHOW_DIR), 0);

	for(const char *name : {"data/psys/fire.psys", "data/psys/red.psys"}) {
		LogCapture log;
		ParticleSystem ps(name);
		EXPECT_TRUE(ps.enabled) << name;
		EXPECT_TRUE(ps.get_params()->texture) << name;
		EXPECT_EQ(log.count("E: "), 0) << log.joined();
		EXPECT_EQ(log.count("W: "), 0) << log.joined();

		SetUp();
		ps.set_position(Vector3(0, 0, 60), LOCAL_PRS_TIME);
		run(&ps, 500);
		EXPECT_FALSE(ps.particle_list.empty()) << name;
		ps.draw();
		FramePixels f = read_frame();
		EXPECT_LT(f.count(black), win_w * win_h) << name;
	}

	ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
