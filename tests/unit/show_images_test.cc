// The generated images of the show directory: each loads through the
// engine's image reader in the format its name says, has power-of-two sides
// and shows something; and the properties the show relies on hold (the sky
// faces meet without seams and show the sky above the land, the tunnel square
// is open in the middle, strokes fade out at their borders, the cel ramp
// brightens towards the lit end, the credits glow is a blur of the credits).
#include <gtest/gtest.h>

#include "p_tunnel.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

std::string image_path(const std::string &name)
{
	return std::string(SHOW_DIR) + "/data/img/" + name;
}

// An image loaded through load_image, its pixels copied out.
struct Image {
	bool ok = false;
	int w = 0, h = 0;
	std::vector<uint32_t> px;

	explicit Image(const std::string &name)
	{
		unsigned long xsz = 0, ysz = 0;
		void *pixels = load_image(image_path(name).c_str(), &xsz, &ysz);
		if(!pixels) return;
		ok = true;
		w = (int)xsz;
		h = (int)ysz;
		px.assign((uint32_t *)pixels, (uint32_t *)pixels + xsz * ysz);
		free_image(pixels);
	}

	uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
	int red(int x, int y) const { return (at(x, y) >> 16) & 0xff; }
	int green(int x, int y) const { return (at(x, y) >> 8) & 0xff; }
	int blue(int x, int y) const { return at(x, y) & 0xff; }
	int alpha(int x, int y) const { return at(x, y) >> 24; }
	float luma(int x, int y) const { return 0.3f * red(x, y) + 0.59f * green(x, y) + 0.11f * blue(x, y); }

	float mean_luma(int x0, int y0, int x1, int y1) const
	{
		double sum = 0.0;
		for(int y = y0; y < y1; y++) {
			for(int x = x0; x < x1; x++) sum += luma(x, y);
		}
		return (float)(sum / ((double)(x1 - x0) * (y1 - y0)));
	}
};

bool power_of_two(int n)
{
	return n > 0 && (n & (n - 1)) == 0;
}

std::vector<unsigned char> head_bytes(const std::string &name, size_t count)
{
	std::vector<unsigned char> bytes(count, 0);
	FILE *fp = fopen(image_path(name).c_str(), "rb");
	if(fp) {
		bytes.resize(fread(bytes.data(), 1, count, fp));
		fclose(fp);
	}
	return bytes;
}

TEST(ShowImages, EveryImageLoadsWithPowerOfTwoSidesAndContent)
{
	const char *names[] = {
		"loading.jpg", "cont_cel_pal.png",
		"px.jpg", "nx.jpg", "py.jpg", "ny.jpg", "pz.jpg", "nz.jpg",
		"pulse.png", "pulse2.png", "04.png", "metal.jpg", "refmap2.png",
		"credits.png", "credits_blur.png", "intro_bg.png", "dcurve_bg.png",
	};
	for(const char *name : names) {
		SCOPED_TRACE(name);
		std::string n = name;
		std::vector<unsigned char> head = head_bytes(n, 10);
		ASSERT_EQ(head.size(), 10u) << "missing or truncated";
		if(n.substr(n.size() - 4) == ".jpg") {
			// JFIF: the APP0 marker comes first, as the reader requires.
			const unsigned char jfif[] = {0xff, 0xd8, 0xff, 0xe0};
			EXPECT_EQ(memcmp(head.data(), jfif, 4), 0);
			EXPECT_EQ(memcmp(head.data() + 6, "JFIF", 4), 0);
		} else {
			const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
			EXPECT_EQ(memcmp(head.data(), png, 8), 0);
		}

		Image img(n);
		ASSERT_TRUE(img.ok) << "the engine's reader refused it";
		EXPECT_TRUE(power_of_two(img.w)) << img.w;
		EXPECT_TRUE(power_of_two(img.h)) << img.h;
		bool varied = false;
		for(uint32_t p : img.px) {
			if(p != img.px[0]) {
				varied = true;
				break;
			}
		}
		EXPECT_TRUE(varied) << "a single colour";
	}
}

// How the sky box shows each face: looking from the centre at the face's
// middle, the image's right edge lies towards `right` and its top towards
// `up` (the -z face is upside down, as the box's squares are built).
struct Face {
	const char *name;
	float centre[3], right[3], up[3];
};

const Face sky_faces[6] = {
	{"px.jpg", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
	{"nx.jpg", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
	{"py.jpg", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
	{"ny.jpg", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
	{"pz.jpg", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
	{"nz.jpg", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
};

float dot3(const float *a, const float *b)
{
	return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(ShowImages, SkyFacesMeetWithoutSeamsAndShowTheSkyAbove)
{
	std::vector<Image> faces;
	for(const Face &f : sky_faces) {
		faces.emplace_back(f.name);
		ASSERT_TRUE(faces.back().ok) << f.name;
		ASSERT_EQ(faces.back().w, faces.back().h) << f.name;
		ASSERT_EQ(faces.back().w, faces[0].w) << f.name;
	}
	const int n = faces[0].w;

	// Every edge pixel's direction lies on a second face too; both faces
	// must show about the same colour there (JPEG noise aside).
	for(int fi = 0; fi < 6; fi++) {
		const Face &f = sky_faces[fi];
		double diff = 0.0;
		int count = 0;
		for(int k = 0; k < n; k += 4) {
			const int edge_px[4][2] = {{0, k}, {n - 1, k}, {k, 0}, {k, n - 1}};
			for(const auto &e : edge_px) {
				float a = 2.0f * e[0] / (n - 1) - 1.0f, b = 1.0f - 2.0f * e[1] / (n - 1);
				float d[3];
				for(int i = 0; i < 3; i++) d[i] = f.centre[i] + a * f.right[i] + b * f.up[i];
				int best = -1;
				float best_dot = -2.0f;
				for(int gi = 0; gi < 6; gi++) {
					float m = dot3(d, sky_faces[gi].centre);
					if(gi != fi && m > best_dot) {
						best_dot = m;
						best = gi;
					}
				}
				const Face &g = sky_faces[best];
				float a2 = dot3(d, g.right) / best_dot, b2 = dot3(d, g.up) / best_dot;
				int x2 = (int)lroundf((a2 + 1.0f) * (n - 1) / 2.0f);
				int y2 = (int)lroundf((1.0f - b2) * (n - 1) / 2.0f);
				const Image &p = faces[fi], &q = faces[best];
				diff += abs(p.red(e[0], e[1]) - q.red(x2, y2)) + abs(p.green(e[0], e[1]) - q.green(x2, y2))
						+ abs(p.blue(e[0], e[1]) - q.blue(x2, y2));
				count += 3;
			}
		}
		EXPECT_LT(diff / count, 4.0) << f.name << ": its edges do not match its neighbours'";
	}

	// The side faces show the sky in their upper half and the land in their
	// lower half, the upside-down -z face the other way round.
	for(int fi : {0, 1, 4, 5}) {
		float top = faces[fi].mean_luma(0, 0, n, n / 4);
		float bottom = faces[fi].mean_luma(0, 3 * n / 4, n, n);
		if(fi == 5) std::swap(top, bottom);
		EXPECT_GT(top, bottom + 20.0f) << sky_faces[fi].name;
	}
	EXPECT_GT(faces[2].mean_luma(0, 0, n, n), faces[3].mean_luma(0, 0, n, n) + 20.0f) << "the sky is below";
}

TEST(ShowImages, TunnelSquareIsOpenInTheMiddleAndFramedAtTheSides)
{
	Image img("04.png");
	ASSERT_TRUE(img.ok);
	// The tunnel leaves out as much of each square's middle as the picture
	// leaves see-through, and most of its speed comes from that.
	EXPECT_GE(clear_middle_share(img.px.data(), img.w, img.h), 0.59f)
			<< "the middle must be see-through";
	// Crossing the frame inwards from each side, on the middle row and
	// column, passes through solid parts.
	int c = img.w / 2;
	int band = img.w / 8;
	int max_alpha[4] = {0, 0, 0, 0};
	for(int i = 0; i < band; i++) {
		max_alpha[0] = std::max(max_alpha[0], img.alpha(i, c));
		max_alpha[1] = std::max(max_alpha[1], img.alpha(img.w - 1 - i, c));
		max_alpha[2] = std::max(max_alpha[2], img.alpha(c, i));
		max_alpha[3] = std::max(max_alpha[3], img.alpha(c, img.h - 1 - i));
	}
	for(int side = 0; side < 4; side++) {
		EXPECT_GT(max_alpha[side], 128) << "side " << side;
	}
}

TEST(ShowImages, StrokesGlowAlongTheirMiddleAndFadeOutAtTheirBorders)
{
	for(const char *name : {"pulse.png", "pulse2.png"}) {
		SCOPED_TRACE(name);
		Image img(name);
		ASSERT_TRUE(img.ok);
		// Texture coordinates repeat, so the borders must be dark to keep
		// the opposite border from bleeding in.
		for(int x = 0; x < img.w; x++) {
			EXPECT_LT(img.luma(x, 0), 8.0f) << x;
			EXPECT_LT(img.luma(x, img.h - 1), 8.0f) << x;
		}
		for(int y = 0; y < img.h; y++) {
			EXPECT_LT(img.luma(0, y), 8.0f) << y;
			EXPECT_LT(img.luma(img.w - 1, y), 8.0f) << y;
		}
		// Lit along the middle for most of the length.
		int lit = 0;
		for(int x = 0; x < img.w; x++) {
			if(img.luma(x, img.h / 2) > 40.0f) lit++;
		}
		EXPECT_GT(lit, img.w / 3);
	}
}

TEST(ShowImages, CelRampBrightensTowardsTheLitEnd)
{
	Image img("cont_cel_pal.png");
	ASSERT_TRUE(img.ok);
	int steps = 0;
	for(int x = 1; x < img.w; x++) {
		EXPECT_GE(img.luma(x, 0), img.luma(x - 1, 0)) << x;
		if(img.at(x, 0) != img.at(x - 1, 0)) steps++;
	}
	// A cel ramp: a few flat tones, not a smooth gradient.
	EXPECT_GE(steps, 2);
	EXPECT_LE(steps, 8);
}

TEST(ShowImages, CreditsGlowIsTheCreditsSpreadOut)
{
	Image sharp("credits.png"), glow("credits_blur.png");
	ASSERT_TRUE(sharp.ok);
	ASSERT_TRUE(glow.ok);
	ASSERT_EQ(sharp.w, glow.w);
	ASSERT_EQ(sharp.h, glow.h);
	EXPECT_GE(sharp.w, 8 * sharp.h) << "shaped for the long way round the drum";
	size_t lit_sharp = 0, lit_glow = 0, glow_near_text = 0;
	for(int y = 0; y < sharp.h; y++) {
		for(int x = 0; x < sharp.w; x++) {
			bool s = sharp.luma(x, y) > 16.0f, g = glow.luma(x, y) > 16.0f;
			lit_sharp += s;
			lit_glow += g;
			glow_near_text += s && g;
		}
	}
	EXPECT_GT(lit_sharp, 0u);
	EXPECT_GT(lit_glow, lit_sharp);
	// The glow lies over the text, not somewhere else.
	EXPECT_GT(glow_near_text, lit_sharp * 9 / 10);
}

}  // namespace
