// Graphics shutdown releases the managed textures and shaders once.
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "log_capture.h"
#include "quelmar/gfx_context.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"

namespace {

TEST(ManagerShutdownTest, ManagersAreTornDownOnceAtShutdown)
{
	ASSERT_TRUE(open_gl_scratch(32, 32));

	Texture *tex = new Texture(8, 8, TEX_DIM_2D);
	tex->add_frame(gen_undef_image(8, 8));
	add_texture(tex, "two_frames");
	add_texture(new Texture(4, 4, TEX_DIM_CUBE));  // anonymous, still owned
	std::vector<unsigned int> ids = tex->get_frame_ids();
	ASSERT_EQ(ids.size(), 2u);

	LogCapture cap;
	destroy_textures();
	EXPECT_TRUE(cap.contains("I: Shutting down texture manager, destroying all textures..."));
	// Every frame's name goes, not only the active one.
	for(unsigned int id : ids) {
		EXPECT_FALSE(glIsTexture(id)) << id;
	}
	EXPECT_EQ(find_texture("two_frames"), nullptr);

	// The graphics shutdown reaches both managers; the texture manager has
	// already gone and only warns.
	cap.clear();
	close_gl_scratch();
	EXPECT_TRUE(cap.contains("W: Multiple destroy_textures() calls")) << cap.joined();
	EXPECT_TRUE(cap.contains("I: Shutting down shader manager, destroying all shaders..."))
		<< cap.joined();
	EXPECT_LT(cap.joined().find("Multiple destroy_textures"),
			cap.joined().find("Shutting down shader manager"));
}

}  // namespace
