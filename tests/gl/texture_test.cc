// Textures and the texture manager on a real context: sharing by name,
// pixel transfers in both directions, cube-map description files and their
// errors, the placeholder image and the normalisation cube map.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

typedef std::vector<uint32_t> Pixels;

class TextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(256, 256)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

// A w x h image whose every pixel differs: opaque, with the row in red and
// the column in green, plus a tag in blue.
Pixels make_pixels(int w, int h, int tag)
{
	Pixels pix(w * h);
	for(int i = 0; i < h; i++) {
		for(int j = 0; j < w; j++) {
			pix[i * w + j] = 0xff000000 | (i * 16 + 8) << 16 | (j * 16 + 8) << 8 | tag;
		}
	}
	return pix;
}

void save_tga(const std::string &fname, Pixels pix, int w, int h)
{
	unsigned int flags = get_image_save_flags();
	set_image_save_flags(IMG_SAVE_ALPHA);
	ASSERT_EQ(save_image(fname.c_str(), pix.data(), w, h, IMG_FMT_TGA), 0);
	set_image_save_flags(flags);
}

// Level 0 as OpenGL holds it, in 0xAARRGGBB packing, OpenGL's row order.
Pixels read_gl(GLenum bind_target, GLenum target, unsigned int id, int w, int h)
{
	Pixels pix(w * h);
	glBindTexture(bind_target, id);
	glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_BYTE, pix.data());
	return pix;
}

Pixels read_gl(const Texture *tex, CubeMapFace face = CUBE_FACE_PX)
{
	GLenum target = tex->get_type() == TEX_DIM_CUBE ? (GLenum)face : (GLenum)tex->get_type();
	return read_gl(tex->get_type(), target, tex->get_tex_id(), tex->buffer.width,
			tex->buffer.height);
}

Pixels flipped(const Pixels &pix, int w, int h)
{
	Pixels res(pix.size());
	for(int i = 0; i < h; i++) {
		std::copy(pix.begin() + i * w, pix.begin() + (i + 1) * w, res.begin() + (h - 1 - i) * w);
	}
	return res;
}

Pixels locked_copy(Texture *tex, CubeMapFace face = CUBE_FACE_PX)
{
	tex->lock(face);
	Pixels pix(tex->buffer.data, tex->buffer.data + tex->buffer.width * tex->buffer.height);
	tex->unlock(face);
	return pix;
}

void set_pixels(Texture *tex, const Pixels &pix, int w, int h, CubeMapFace face = CUBE_FACE_PX)
{
	Buffer<unsigned int> buf;
	buf.width = w;
	buf.height = h;
	buf.data = new unsigned int[w * h];
	std::copy(pix.begin(), pix.end(), buf.data);
	tex->set_pixel_data(buf, face);
}

TEST_F(TextureTest, GetTextureLoadsOnceAndSharesByName)
{
	const int w = 5, h = 3;
	Pixels pix = make_pixels(w, h, 1);
	save_tga("shared.tga", pix, w, h);

	Texture *tex = get_texture("shared.tga");
	ASSERT_TRUE(tex);
	EXPECT_EQ(tex->get_type(), TEX_DIM_2D);
	EXPECT_EQ(tex->buffer.width, w);
	EXPECT_EQ(tex->buffer.height, h);
	EXPECT_EQ(tex->get_frame_count(), 1u);
	EXPECT_EQ(find_texture("shared.tga"), tex);

	// OpenGL keeps the bottom row first; the colours keep their channels.
	EXPECT_EQ(read_gl(tex), flipped(pix, w, h));
	// Locking gives the image back as the file held it.
	EXPECT_EQ(locked_copy(tex), pix);

	// With the file gone, only a shared texture can answer.
	ASSERT_EQ(unlink("shared.tga"), 0);
	EXPECT_EQ(get_texture("shared.tga"), tex);
}

TEST_F(TextureTest, MissingOrUnreadableImageGivesNull)
{
	write_text("garbage.png", "this is not an image\n");
	LogCapture cap;
	testing::internal::CaptureStderr();
	EXPECT_EQ(get_texture("missing.png"), nullptr);
	EXPECT_EQ(get_texture("garbage.png"), nullptr);
	EXPECT_EQ(get_texture(nullptr), nullptr);
	std::string err = testing::internal::GetCapturedStderr();

	EXPECT_NE(err.find("could not open file missing.png"), std::string::npos) << err;
	// The log names each file and the reason.
	EXPECT_TRUE(cap.contains("could not load texture missing.png: could not open file")) << cap.joined();
	EXPECT_TRUE(cap.contains("could not load texture garbage.png: not an image of a known format"))
		<< cap.joined();
	EXPECT_EQ(find_texture("missing.png"), nullptr);
	EXPECT_EQ(find_texture("garbage.png"), nullptr);
}

TEST_F(TextureTest, LockAndUnlockLeaveEveryShapeUnchanged)
{
	struct Case { TextureDim type; int w, h; };
	const Case cases[] = {{TEX_DIM_2D, 6, 4}, {TEX_DIM_1D, 8, 1}, {TEX_DIM_CUBE, 4, 4}};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.type);
		Texture tex(c.w, c.h, c.type);
		int faces = c.type == TEX_DIM_CUBE ? 6 : 1;
		for(int f = 0; f < faces; f++) {
			set_pixels(&tex, make_pixels(c.w, c.h, f), c.w, c.h, cube_faces[f]);
		}
		for(int f = 0; f < faces; f++) {
			Pixels before = read_gl(&tex, cube_faces[f]);
			Pixels locked = locked_copy(&tex, cube_faces[f]);
			EXPECT_EQ(read_gl(&tex, cube_faces[f]), before);
			// What was set is what the lock shows.
			EXPECT_EQ(locked, make_pixels(c.w, c.h, f));
		}
		delete_texture(&tex);
	}
}

TEST_F(TextureTest, FramesAndShapes)
{
	Texture later(-1, -1, TEX_DIM_2D);
	EXPECT_EQ(later.get_frame_count(), 0u);
	EXPECT_EQ(later.get_tex_id(), 0u);
	set_pixels(&later, make_pixels(2, 2, 0), 2, 2);
	EXPECT_EQ(later.get_frame_count(), 1u);
	EXPECT_NE(later.get_tex_id(), 0u);

	Texture line(16, 10, TEX_DIM_1D);
	EXPECT_EQ(line.buffer.height, 1);

	// A new frame is bound at once; the active frame index stays until set.
	later.add_frame(gen_undef_image(2, 2));
	ASSERT_EQ(later.get_frame_count(), 2u);
	EXPECT_EQ(later.get_tex_id(), later.get_frame_ids()[1]);
	EXPECT_EQ(later.get_active_frame(), 0u);
	later.set_active_frame(0);
	EXPECT_EQ(later.get_tex_id(), later.get_frame_ids()[0]);
	EXPECT_EQ(locked_copy(&later), make_pixels(2, 2, 0));

	delete_texture(&later);
	delete_texture(&line);
}

TEST_F(TextureTest, PlaceholderHasEightBands)
{
	// Below eight rows the bands are one row each.
	const Buffer<unsigned int> &small = gen_undef_image(3, 7);
	ASSERT_EQ(small.height, 7);
	for(int i = 0; i < 7; i++) {
		for(int j = 0; j < 3; j++) {
			EXPECT_EQ(small.data[i * 3 + j], i % 2 ? 0x00ff0000u : 0u) << "row " << i;
		}
	}

	// A texture starts with the placeholder: 64 rows in bands of eight,
	// the first one zero.
	Texture tex(4, 64, TEX_DIM_2D);
	Pixels pix = locked_copy(&tex);
	for(int i = 0; i < 64; i++) {
		EXPECT_EQ(pix[i * 4], (i / 8) % 2 ? 0x00ff0000u : 0u) << "row " << i;
		EXPECT_EQ(pix[i * 4 + 3], pix[i * 4]) << "row " << i;
	}
	EXPECT_EQ(gen_undef_image(4, 64).pitch, 16);
	delete_texture(&tex);
}

// Writes six distinct square face images of size n, "face0.tga" and on.
void write_faces(int n)
{
	for(int f = 0; f < 6; f++) {
		save_tga("face" + std::to_string(f) + ".tga", make_pixels(n, n, f), n, n);
	}
}

std::string cube_file(const std::string &size_line, int faces)
{
	std::string text = "CUBE map\n" + size_line + "\n";
	for(int f = 0; f < faces; f++) {
		text += "face" + std::to_string(f) + ".tga\n";
	}
	return text;
}

TEST_F(TextureTest, CubeMapFileLoads)
{
	write_faces(4);
	write_text("good.cube", cube_file("4", 6));
	write_text("big.cube", cube_file("256", 6));

	LogCapture cap;
	Texture *tex = get_texture("good.cube");
	ASSERT_TRUE(tex);
	EXPECT_FALSE(cap.contains("W: "));
	EXPECT_EQ(tex->get_type(), TEX_DIM_CUBE);
	EXPECT_EQ(find_texture("good.cube"), tex);
	for(int f = 0; f < 6; f++) {
		// Faces keep the image's own row order and its colours.
		EXPECT_EQ(read_gl(tex, cube_faces[f]), make_pixels(4, 4, f)) << "face " << f;
	}

	// The faces decide the size; a wrong header only warns.
	Texture *big = get_texture("big.cube");
	ASSERT_TRUE(big);
	EXPECT_EQ(cap.count("cubemap big.cube loaded correctly, but wrong size in the header"), 1);
	EXPECT_EQ(big->buffer.width, 4);
	EXPECT_EQ(big->buffer.height, 4);
}

TEST_F(TextureTest, BrokenCubeMapFilesGiveNull)
{
	write_faces(4);
	save_tga("wide.tga", make_pixels(8, 4, 9), 8, 4);
	save_tga("eight.tga", make_pixels(8, 8, 9), 8, 8);
	std::string six = cube_file("4", 6);

	struct Case { const char *fname; std::string text; std::string message; };
	const Case cases[] = {
		{"short.cube", cube_file("4", 4),
			"short.cube is not a complete cubemap file, EOF encountered"},
		{"absent.cube", cube_file("4", 3) + "nowhere.tga\n",
			"cubemap absent.cube requires nowhere.tga, which cannot be opened"},
		{"mixed.cube", cube_file("4", 5) + "eight.tga\n",
			"inconsistent cubemap mixed.cube, image sizes differ"},
		{"wide.cube", "CUBE\n8\nwide.tga\n" + six.substr(six.find("face1")),
			"cubemap wide.cube contains non-square textures"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.fname);
		write_text(c.fname, c.text);
		LogCapture cap;
		testing::internal::CaptureStderr();
		EXPECT_EQ(get_texture(c.fname), nullptr);
		testing::internal::GetCapturedStderr();
		EXPECT_TRUE(cap.contains("E: " + c.message)) << cap.joined();
		EXPECT_EQ(cap.count("E: "), 1) << cap.joined();
		EXPECT_EQ(find_texture(c.fname), nullptr);
	}

	LogCapture cap;
	write_text("plain.txt", "not a cube\n");
	EXPECT_EQ(load_cubemap("plain.txt"), nullptr);
	EXPECT_TRUE(cap.contains("E: plain.txt is not a cubemap"));
	EXPECT_EQ(load_cubemap("gone.cube"), nullptr);
	EXPECT_TRUE(cap.contains("E: could not open gone.cube"));
}

TEST_F(TextureTest, MakeCubeMapCopiesSquareFaces)
{
	Texture *faces[6];
	for(int f = 0; f < 6; f++) {
		faces[f] = new Texture(-1, -1, TEX_DIM_2D);
		set_pixels(faces[f], make_pixels(4, 4, f), 4, 4);
	}
	Texture *cube = make_cube_map(faces);
	ASSERT_TRUE(cube);
	for(int f = 0; f < 6; f++) {
		EXPECT_EQ(read_gl(cube, cube_faces[f]), make_pixels(4, 4, f)) << "face " << f;
	}
	delete_texture(cube);
	delete cube;

	// A face of another size would overrun the copy: refused.
	Texture odd(8, 8, TEX_DIM_2D);
	Texture *keep = faces[3];
	faces[3] = &odd;
	LogCapture cap;
	EXPECT_EQ(make_cube_map(faces), nullptr);
	EXPECT_TRUE(cap.contains("E: make_cube_map: face 3"));
	faces[3] = keep;
	delete_texture(&odd);

	for(Texture *face : faces) {
		delete_texture(face);
		delete face;
	}
}

// Draws the whole viewport with cube-map coordinates dir and returns the
// colour at the centre as a direction.
void sample_cube(Texture *cube, float x, float y, float z, float *out)
{
	glViewport(0, 0, 16, 16);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glMatrixMode(GL_TEXTURE);
	glLoadIdentity();
	glDisable(GL_LIGHTING);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glEnable(GL_TEXTURE_CUBE_MAP);
	glBindTexture(GL_TEXTURE_CUBE_MAP, cube->get_tex_id());
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

	glBegin(GL_QUADS);
	glTexCoord3f(x, y, z);
	glVertex2f(-1, -1);
	glVertex2f(1, -1);
	glVertex2f(1, 1);
	glVertex2f(-1, 1);
	glEnd();

	unsigned char rgb[3];
	glReadPixels(8, 8, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
	for(int i = 0; i < 3; i++) {
		out[i] = rgb[i] / 255.0f * 2.0f - 1.0f;
	}
	glDisable(GL_TEXTURE_CUBE_MAP);
	glEnable(GL_LIGHTING);
	glEnable(GL_DEPTH_TEST);
	glEnable(GL_CULL_FACE);
}

TEST_F(TextureTest, NormalCubeMapEncodesLookupDirections)
{
	Texture *cube = get_normal_cube();
	ASSERT_TRUE(cube);
	EXPECT_EQ(get_normal_cube(), cube);
	EXPECT_EQ(cube->buffer.width, 32);

	// Looking the cube map up in any direction yields that direction.
	const float dirs[][3] = {
		{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
		{1, 0.5f, 0.25f}, {-0.3f, 1, 0.6f}, {0.2f, -0.4f, -1}, {-1, -0.7f, 0.5f},
		{0.6f, -1, 0.3f}, {0.4f, 0.3f, 1},
	};
	for(const float *d : dirs) {
		float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
		float got[3];
		sample_cube(cube, d[0], d[1], d[2], got);
		for(int i = 0; i < 3; i++) {
			EXPECT_NEAR(got[i], d[i] / len, 0.05f)
				<< "direction (" << d[0] << ", " << d[1] << ", " << d[2] << ") component " << i;
		}
	}

	Texture *fresh = create_normal_cube_map();
	EXPECT_EQ(get_normal_cube(), fresh);
}

}  // namespace
