// The demo system on a real context: render targets made for the window,
// and the frame routine stepping through a script in sequence-rendering
// mode, checked on its screenshots: draw order by name, a part clearing
// the frame, local clocks restarted by START_PART, and the end.
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "dsys/part.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "quelmar/draw.h"
#include "quelmar/texture.h"

namespace {

const int win_w = 160, win_h = 120;

class DsysGlTest : public testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

TEST_F(DsysGlTest, ContextStartsTheDemoSystemWithTargetsForTheWindow)
{
	// best_tex_size(159) = 128 and best_tex_size(119) = 64.
	EXPECT_EQ(dsys::rtex_size_x, 128);
	EXPECT_EQ(dsys::rtex_size_y, 64);
	const int sizes[4][2] = {{256, 128}, {256, 128}, {128, 64}, {128, 64}};
	for(int i = 0; i < 4; i++) {
		ASSERT_TRUE(dsys::tex[i]) << i;
		EXPECT_EQ(dsys::tex[i]->get_type(), TEX_DIM_2D);
		EXPECT_EQ(dsys::tex[i]->buffer.width, sizes[i][0]) << i;
		EXPECT_EQ(dsys::tex[i]->buffer.height, sizes[i][1]) << i;
	}
	Matrix4x4 screen;
	screen.set_scaling(Vector4(0.625f, 0.9375f, 1, 1));
	EXPECT_EQ(dsys::tex_mat[0], screen);
	EXPECT_EQ(dsys::tex_mat[1], screen);
	EXPECT_EQ(dsys::tex_mat[2], Matrix4x4::identity_matrix);
	EXPECT_EQ(dsys::tex_mat[3], Matrix4x4::identity_matrix);
	EXPECT_STREQ(dsys::get_demo_script(), "demoscript");
}

// Fills a rectangle of the screen with a colour and notes its local time.
class RectPart : public dsys::Part {
public:
	RectPart(const char *name, const Vector2 &start, const Vector2 &end, const Color &col)
		: Part(name), start(start), end(end), col(col) {}

	std::vector<unsigned long> times;

protected:
	void draw_part() override
	{
		times.push_back(time);
		dsys::overlay(0, start, end, col);
	}

private:
	Vector2 start, end;
	Color col;
};

struct Rgb {
	int r, g, b;
	bool operator==(const Rgb &c) const { return abs(r - c.r) <= 2 && abs(g - c.g) <= 2 && abs(b - c.b) <= 2; }
};

std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The colours at the centres of the top and bottom halves of a screenshot.
std::vector<Rgb> halves(const std::string &fname)
{
	unsigned long w, h;
	uint32_t *pix = (uint32_t*)load_image(fname.c_str(), &w, &h);
	if(!pix) return {};
	std::vector<Rgb> res;
	for(unsigned long y : {h / 4, h * 3 / 4}) {
		uint32_t p = pix[y * w + w / 2];
		res.push_back(Rgb{(int)(p >> 16 & 0xff), (int)(p >> 8 & 0xff), (int)(p & 0xff)});
	}
	free_image(pix);
	return res;
}

std::vector<std::string> screenshots(const std::string &dirname)
{
	std::vector<std::string> res;
	if(DIR *dir = opendir(dirname.c_str())) {
		while(struct dirent *ent = readdir(dir)) {
			std::string name = ent->d_name;
			if(name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0) {
				res.push_back(dirname + "/" + name);
			}
		}
		closedir(dir);
	}
	std::sort(res.begin(), res.end());
	return res;
}

TEST_F(DsysGlTest, SequenceOfFramesFollowsTheScript)
{
	// "a" paints everything red, "b" the top half green: drawn a first.
	RectPart b("b", Vector2(0, 0), Vector2(1, 0.5f), Color(0, 1, 0, 1));
	RectPart a("a", Vector2(0, 0), Vector2(1, 1), Color(1, 0, 0, 1));
	dsys::add_part(&b);
	dsys::add_part(&a);
	write_text("demoscript",
			"0 START_PART b\n"
			"0 START_PART a\n"
			"200 START_PART a\n"
			"300 SET_CLEAR b true\n"
			"500 END\n");

	char start_dir[PATH_MAX];
	ASSERT_TRUE(getcwd(start_dir, sizeof start_dir));

	// 1000 / 12 gives frames 83 ms apart: 0, 83, ..., 498, then 581 ends.
	ASSERT_TRUE(dsys::render_demo(12, "frames"));
	std::vector<int> results;
	std::vector<unsigned long> times;
	for(int i = 0; i < 8; i++) {
		times.push_back(dsys::get_demo_time());
		results.push_back(dsys::update_graphics());
	}
	EXPECT_EQ(results, std::vector<int>({0, 0, 0, 0, 0, 0, 0, -1}));
	EXPECT_EQ(times, std::vector<unsigned long>({0, 83, 166, 249, 332, 415, 498, 581}));

	char dir[PATH_MAX];
	ASSERT_TRUE(getcwd(dir, sizeof dir));
	EXPECT_STREQ(dir, start_dir);

	// Each frame's local times; "a" restarted at 200, the time its line
	// gives, though the first frame after that is at 249.
	EXPECT_EQ(b.times, std::vector<unsigned long>({0, 83, 166, 249, 332, 415, 498}));
	EXPECT_EQ(a.times, std::vector<unsigned long>({0, 83, 166, 49, 132, 215, 298}));

	std::vector<std::string> shots = screenshots("frames");
	ASSERT_EQ(shots.size(), 7u);
	const Rgb red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};
	EXPECT_EQ(halves(shots[0]), std::vector<Rgb>({green, red}));
	EXPECT_EQ(halves(shots[3]), std::vector<Rgb>({green, red}));
	// From 300 ms "b" clears before drawing, wiping out "a".
	EXPECT_EQ(halves(shots[4]), std::vector<Rgb>({green, black}));
	EXPECT_EQ(halves(shots[6]), std::vector<Rgb>({green, black}));

	EXPECT_EQ(dsys::update_graphics(), 1);
}

}  // namespace
