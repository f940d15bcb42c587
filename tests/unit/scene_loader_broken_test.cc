// The 3DS loader on files that make lib3ds itself misbehave: chunk sizes
// that never advance, faces and material groups naming entries past their
// lists, nodes that are their own parents, reads that fail half way. The
// files are the fuzz corpus's regression cases plus small ones written here.
#include <dirent.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_3ds.h"
#include "log_capture.h"
#include "quelmar/object.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"

namespace {

class BrokenSceneTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_max_lights = quelmar_state::sys_caps.max_lights;
		quelmar_state::sys_caps.max_lights = 8;
		// No textures in there: nothing reaches OpenGL.
		set_scene_data_path(dir.path().c_str());
	}
	void TearDown() override
	{
		quelmar_state::sys_caps.max_lights = saved_max_lights;
		set_scene_data_path(0);
	}

	TempDir dir;
	int saved_max_lights;
};

std::vector<std::string> regression_files()
{
	std::string corpus = std::string(TEST_SOURCE_DIR) + "/../fuzz/corpus/scene3ds";
	std::vector<std::string> files;
	if(DIR *d = opendir(corpus.c_str())) {
		while(dirent *e = readdir(d)) {
			if(std::string(e->d_name).rfind("regress_", 0) == 0) files.push_back(corpus + "/" + e->d_name);
		}
		closedir(d);
	}
	return files;
}

// Every file loads or is refused, and again after many others: a failed
// read must leave nothing behind in lib3ds that adds up.
TEST_F(BrokenSceneTest, RegressionFilesLoadOrAreRefusedAgainAndAgain)
{
	std::vector<std::string> files = regression_files();
	ASSERT_GE(files.size(), 5u);
	LogCapture log;
	for(int round = 0; round < 40; round++) {
		for(const std::string &f : files) {
			delete load_scene(f.c_str());
		}
	}
}

TEST_F(BrokenSceneTest, AChunkOfSizeZeroEndsTheReadWithAnError)
{
	// The main chunk holds the editor data chunk, which holds a chunk of an
	// unknown kind whose size is zero.
	const unsigned char bytes[] = {
		0x4d, 0x4d, 24, 0, 0, 0,
		0x3d, 0x3d, 18, 0, 0, 0,
		0x34, 0x12, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0};
	std::string fname = dir.file("zero.3ds");
	FILE *fp = fopen(fname.c_str(), "wb");
	ASSERT_TRUE(fp);
	fwrite(bytes, 1, sizeof bytes, fp);
	fclose(fp);

	LogCapture log;
	EXPECT_EQ(load_scene(fname.c_str()), nullptr);
	EXPECT_TRUE(log.contains(fname + ": broken 3ds file")) << log.joined();
	EXPECT_TRUE(log.contains("load_scene: could not load " + fname));
}

TEST_F(BrokenSceneTest, ANodeThatIsItsOwnParentGoesToTheTop)
{
	File3ds f;
	f.add_mesh("a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	Lib3dsNode *node = f.add_object_node("a");
	std::string fname = f.save(dir.path(), "self.3ds");
	ASSERT_FALSE(fname.empty());
	// lib3ds will not write the link, so it goes into the file afterwards:
	// the node header is the name, two flag words and the parent id.
	FILE *fp = fopen(fname.c_str(), "r+b");
	ASSERT_TRUE(fp);
	std::vector<unsigned char> data;
	int c;
	while((c = fgetc(fp)) != EOF) data.push_back((unsigned char)c);
	bool patched = false;
	for(size_t i = 0; i + 13 < data.size(); i++) {
		if(data[i] == 0x10 && data[i + 1] == 0xb0 && data[i + 6] == 'a' && data[i + 7] == 0) {
			data[i + 12] = (unsigned char)node->node_id;
			data[i + 13] = 0;
			patched = true;
		}
	}
	ASSERT_TRUE(patched);
	rewind(fp);
	fwrite(data.data(), 1, data.size(), fp);
	fclose(fp);

	LogCapture log;
	std::unique_ptr<Scene> scene(load_scene(fname.c_str()));
	ASSERT_TRUE(scene);
	EXPECT_TRUE(log.contains("names itself as its parent")) << log.joined();
	Object *obj = scene->get_object("a");
	ASSERT_TRUE(obj);
	EXPECT_EQ(obj->parent, nullptr);
}

TEST_F(BrokenSceneTest, AMaterialGroupNamingMissingFacesIsIgnored)
{
	File3ds f;
	f.add_material("m");
	f.add_mesh("a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "m");
	std::string fname = f.save(dir.path(), "group.3ds");
	ASSERT_FALSE(fname.empty());
	// The group's one face index is the last word of its chunk (0x4130).
	FILE *fp = fopen(fname.c_str(), "r+b");
	ASSERT_TRUE(fp);
	std::vector<unsigned char> data;
	int c;
	while((c = fgetc(fp)) != EOF) data.push_back((unsigned char)c);
	bool patched = false;
	for(size_t i = 0; i + 12 < data.size(); i++) {
		if(data[i] == 0x30 && data[i + 1] == 0x41 && data[i + 6] == 'm' && data[i + 7] == 0 &&
				data[i + 8] == 1 && data[i + 9] == 0) {
			data[i + 10] = 0x40;
			data[i + 11] = 0x9c;
			patched = true;
		}
	}
	ASSERT_TRUE(patched);
	rewind(fp);
	fwrite(data.data(), 1, data.size(), fp);
	fclose(fp);

	LogCapture log;
	std::unique_ptr<Scene> scene(load_scene(fname.c_str()));
	ASSERT_TRUE(scene);
	EXPECT_TRUE(log.contains("a material group names faces past its 1 faces")) << log.joined();
	Object *obj = scene->get_object("a");
	ASSERT_TRUE(obj);
	EXPECT_EQ(obj->get_triangle_count(), 1u);
}

}  // namespace
