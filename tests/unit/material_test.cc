// Material bookkeeping that needs no OpenGL: the texture count and the
// colour constructor's defaults.
#include <gtest/gtest.h>

#include "quelmar/material.h"

namespace {

TEST(MaterialTest, TextureCountCountsEveryNonNullStore)
{
	Material mat;
	Texture *a = reinterpret_cast<Texture*>(0x10);  // never dereferenced
	Texture *b = reinterpret_cast<Texture*>(0x20);

	mat.set_texture(a, TEXSLOT_BASE);
	mat.set_texture(b, TEXSLOT_BASE);  // a replacement counts again
	EXPECT_EQ(mat.get_texture_count(), 2);
	EXPECT_EQ(mat.get_texture(TEXSLOT_BASE), b);

	mat.set_texture(0, TEXSLOT_BASE);  // clearing does not count down
	EXPECT_EQ(mat.get_texture_count(), 2);
	EXPECT_EQ(mat.get_texture(TEXSLOT_BASE), nullptr);
	EXPECT_EQ(mat.get_texture(TEXSLOT_BUMP), nullptr);

	Material copy = mat;
	copy.set_texture(a, TEXSLOT_ENV);
	EXPECT_EQ(copy.get_texture(TEXSLOT_ENV), a);
	EXPECT_EQ(mat.get_texture(TEXSLOT_ENV), nullptr);
}

TEST(MaterialTest, ColourConstructorKeepsTheSwitchDefaults)
{
	Material mat(Color(0.2f, 0.4f, 0.6f, 0.8f));
	EXPECT_EQ(mat.ambient_color, Color(0.2f, 0.4f, 0.6f, 0.8f));
	EXPECT_EQ(mat.diffuse_color, Color(0.2f, 0.4f, 0.6f, 0.8f));
	EXPECT_EQ(mat.specular_color, Color(0, 0, 0, 1));
	EXPECT_FALSE(mat.two_sided);
	EXPECT_FALSE(mat.wireframe);
	EXPECT_EQ(mat.shading, SHADING_GOURAUD);
	EXPECT_TRUE(mat.auto_refl);
	EXPECT_EQ(mat.auto_refl_upd, 1);
	EXPECT_EQ(mat.get_texture_count(), 0);
}

}  // namespace
