// The PLY reader: a file it accepts, and every kind of broken file it
// refuses, each with its message naming the file.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "quelmar/ply.h"
#include "quelmar/trimesh.h"

namespace {

// Fixture for reading one PLY file per case: SetUp picks a scratch path in the test binary
// directory, tests fill it through write(), and TearDown deletes it.
class PlyTest : public ::testing::Test {
protected:
	std::string path;

	void SetUp() override
	{
		// The process id in the name keeps two runs of this binary from writing the same file at
		// once; every write() in one test reuses this path, so each case replaces the previous
		// one's contents.
		path = std::string(TEST_BINARY_DIR) + "/ply_test_" + std::to_string(getpid()) + ".ply";
	}
	void TearDown() override { remove(path.c_str()); }

	// Binary mode writes the CRLF line ends and the NUL bytes of the binary cases unchanged.
	void write(const std::string &text)
	{
		FILE *fp = fopen(path.c_str(), "wb");
		// A failing ASSERT here returns only from write(), so the calling test goes on and loads
		// whatever the path already holds.
		ASSERT_TRUE(fp);
		fwrite(text.data(), 1, text.size(), fp);
		fclose(fp);
	}
};

// Shared start of the ASCII cases; the comment line is part of every header built from it.
const char *HEAD =
	"ply\n"
	"format ascii 1.0\n"
	"comment made by hand\n";

// Declares exactly four vertices with x, y and z, matching the four rows of VERTS.
const char *XYZ =
	"element vertex 4\n"
	"property float x\n"
	"property float y\n"
	"property float z\n";

const char *VERTS =
	"1 2 3\n"
	"0 0 0\n"
	"1 0 0\n"
	"0 1 0\n";

// The header holds a bare "element" line, an extra vertex property and an edge element; the loader
// must warn about the first, skip the others and still build the mesh.
TEST_F(PlyTest, ReadsVerticesTrianglesAndQuads)
{
	// Each vertex row carries a fourth column for red, and the quad row has a tab after its count.
	write(std::string(HEAD) +
		"element\n" +                                  // warned about and skipped
		XYZ +
		"property uchar red\n"
		"element edge 2\n"
		"property int vertex1\n"
		"property int vertex2\n"
		"element face 2\n"
		"property list uchar int vertex_indices\n"
		"end_header\n" +
		"1 2 3 255\n0 0 0 255\n1 0 0 255\n0 1 0 255\n"
		"0 1\n"                                        // the edges, skipped
		"2 3\n"
		"3 1 2 3\n"
		"4\t0 1 2 3\n");

	LogCapture log;
	TriMesh *mesh = load_mesh_ply(path.c_str());
	ASSERT_TRUE(mesh) << log.joined();
	// The warning is prefixed with "W: ply(" and the file path.
	EXPECT_TRUE(log.contains("W: ply(" + path + "): invalid element definition")) << log.joined();

	ASSERT_EQ(mesh->get_vertex_array()->get_count(), 4u);
	const Vertex *v = mesh->get_vertex_array()->get_data();
	// z is negated on load: the file's (1, 2, 3) comes back as (1, 2, -3).
	EXPECT_EQ(v[0].pos, Vector3(1, 2, -3));
	EXPECT_EQ(v[2].pos, Vector3(1, 0, 0));

	ASSERT_EQ(mesh->get_triangle_array()->get_count(), 3u);
	const Triangle *t = mesh->get_triangle_array()->get_data();
	// The triangle face comes first; the quad 0 1 2 3 follows, split into (0, 1, 2) and (0, 2, 3),
	// a fan from its first corner.
	const uint32_t want[3][3] = {{1, 2, 3}, {0, 1, 2}, {0, 2, 3}};
	for(int i = 0; i < 3; i++) {
		for(int k = 0; k < 3; k++) {
			EXPECT_EQ(t[i].v[k], want[i][k]) << "triangle " << i;
		}
	}
	// Normals were computed: vertex 1 (at the origin) lies in the z = 0 face.
	EXPECT_NEAR(v[1].normal.length(), 1.0f, 1e-5f);
	// The caller owns the returned mesh.
	delete mesh;
}

// Appends a value in the byte order asked for.
template <class T>
void put(std::string *out, T value, bool big_endian)
{
	// The bytes are copied as the machine holds the value and reversed when big_endian is set; for
	// one-byte types the reversal changes nothing.
	unsigned char b[sizeof value];
	memcpy(b, &value, sizeof value);
	if(big_endian) std::reverse(b, b + sizeof value);
	out->append((const char*)b, sizeof value);
}

TEST_F(PlyTest, BinaryByteOrdersPropertyTypesAndCrlfLineEnds)
{
	// One quad and one triangle over the four vertices of VERTS, written
	// in each encoding; extra properties of every type are skipped.
	const std::string head_types =
		"element vertex 4\r\n"
		"property double x\r\nproperty float y\r\nproperty int16 z\r\n"
		"property uchar red\r\nproperty list uchar float uv\r\n"
		"element face 2\r\n"
		"property list ushort uint vertex_indices\r\nproperty int8 flags\r\n"
		"end_header\r\n";
	// All values are whole numbers, so the int16 z and the float y hold them exactly.
	const double xyz[4][3] = {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
	// The quad is written before the triangle, so the expected triangles are (0, 1, 2), (0, 2, 3)
	// and then (1, 2, 3).
	const std::vector<std::vector<unsigned>> faces = {{0, 1, 2, 3}, {1, 2, 3}};

	struct Case {
		const char *name;
		std::string text;
	} cases[] = {
		{"ascii with CRLF", "ply\r\nformat ascii 1.0\r\n" + head_types +
			"1 2 3 9 2 0.5 0.5\r\n0 0 0 9 0\r\n1 0 0 9 0\r\n0 1 0 9 0\r\n"
			"4 0 1 2 3 -1\r\n3 1 2 3 -1\r\n"},
		// A binary element without properties takes no bytes, however many
		// rows it claims.
		{"binary little-endian", "ply\nformat binary_little_endian 1.0\nelement marker 4000000000\n" +
			head_types},
		{"binary big-endian", "ply\nformat binary_big_endian 1.0\n" + head_types},
	};
	// big = 0 appends to cases[1] and big = 1 to cases[2], so this depends on the order of the
	// cases array; both get the same rows in their own byte order.
	for(int big = 0; big < 2; big++) {
		std::string &data = cases[1 + big].text;
		for(int i = 0; i < 4; i++) {
			put(&data, xyz[i][0], big);
			put(&data, (float)xyz[i][1], big);
			put(&data, (int16_t)xyz[i][2], big);
			// Per vertex: red = 9, then the uv list with a count of 1 and one float item; the
			// ASCII rows instead use lists of two items or none, so lists of any length are
			// skipped.
			put(&data, (uint8_t)9, big);
			put(&data, (uint8_t)1, big);
			put(&data, 0.5f, big);
		}
		for(const std::vector<unsigned> &f : faces) {
			// Each face is a ushort count, uint32 indices, then the int8 flags value -1, as the
			// header declares.
			put(&data, (uint16_t)f.size(), big);
			for(unsigned idx : f) put(&data, (uint32_t)idx, big);
			put(&data, (int8_t)-1, big);
		}
	}

	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.text);
		LogCapture log;
		TriMesh *mesh = load_mesh_ply(path.c_str());
		ASSERT_TRUE(mesh) << log.joined();
		ASSERT_EQ(mesh->get_vertex_array()->get_count(), 4u);
		const Vertex *v = mesh->get_vertex_array()->get_data();
		for(int i = 0; i < 4; i++) {
			EXPECT_EQ(v[i].pos, Vector3(xyz[i][0], xyz[i][1], -xyz[i][2])) << i;
		}
		ASSERT_EQ(mesh->get_triangle_array()->get_count(), 3u);
		const Triangle *t = mesh->get_triangle_array()->get_data();
		const uint32_t want[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}};
		for(int i = 0; i < 3; i++) {
			for(int k = 0; k < 3; k++) EXPECT_EQ(t[i].v[k], want[i][k]) << "triangle " << i;
		}
		delete mesh;
	}
}

TEST_F(PlyTest, NotPlyIsRefusedSilently)
{
	// A bare CR after "ply", a truncated magic, upper case and an unrelated text are each refused
	// without a log line.
	const char *texts[] = {"ply\rformat ascii 1.0\n", "pl", "PLY\n", "solid cube\n"};
	for(const char *text : texts) {
		write(text);
		LogCapture log;
		EXPECT_EQ(load_mesh_ply(path.c_str()), (TriMesh*)0) << text;
		EXPECT_TRUE(log.messages().empty()) << log.joined();
	}

	LogCapture log;
	// A file that does not exist is refused silently as well.
	EXPECT_EQ(load_mesh_ply((path + ".missing").c_str()), (TriMesh*)0);
	EXPECT_TRUE(log.messages().empty());
}

TEST_F(PlyTest, BrokenFilesAreRefusedWithTheirCause)
{
	const std::string faces = "element face 1\nproperty list uchar int vertex_indices\n";
	// A complete header and vertex rows but no face row; most cases append the one face line to
	// it.
	const std::string body = std::string(HEAD) + XYZ + faces + "end_header\n" + VERTS;
	struct Case {
		std::string text;
		std::string message;
	} cases[] = {
		{body + "5 0 1 2 3 0\n", "only triangles and quads are supported"},
		{body + "2 0 1\n", "only triangles and quads are supported"},
		{body + "4 0 1 2\n", "inconsistent face list data"},
		{body, "inconsistent face list data: the file ends at face 0 of 1"},
		{body + "3 0 1 4\n", "face 0 names vertex \"4\", but there are only 4 vertices"},
		{body + "3 0 -1 2\n", "face 0 names vertex \"-1\", but there are only 4 vertices"},
		{body + "4 0 1 2 4000000000\n", "face 0 names vertex \"4000000000\""},
		{body + "3 0 one 2\n", "face 0 names vertex \"nan\""},
		{std::string(HEAD) + XYZ + faces + "end_header\n1 2 3\n4 5\n",
			"vertex data loading failed, format inconsistent"},
		{std::string(HEAD) + "element vertex 1\nproperty int64 x\n" + faces + "end_header\n",
			"unknown property type \"int64\""},
		{std::string(HEAD) + XYZ + "element face 1\nproperty list ulong int idx\nend_header\n",
			"unknown property type \"ulong\""},
		{"ply\nformat binary_little_endian 1.0\n" + std::string(XYZ) + faces + "end_header\n",
			"vertex data loading failed, format inconsistent (vertex 0 of 4)"},
		{"ply\nformat binary_big_endian 1.0\n" + std::string(XYZ) +
			"element face 1\nproperty list uchar\nend_header\n" + std::string(48, '\0') + "\3",
			"a list property has no item type"},
		{"ply\nformat utf8 1.0\n", "invalid format field"},
		{"ply\nformat\n", "invalid format field"},
		{std::string(HEAD) + "element vertex\n", "element not followed by a count"},
		{std::string(HEAD) + "element vertex many\n", "element not followed by a count"},
		{std::string(HEAD) + XYZ + "end_header\n" + VERTS,
			"some important element is unspecified (vertex or face list): there are no faces; "
			"a point cloud is not a mesh"},
		{std::string(HEAD) + "element vertex 1\nproperty\n", "invalid property entry, no type specified"},
		{std::string(HEAD) + "element face 1\nproperty list\n",
			"invalid property entry, no list subtype specified"},
		{std::string(HEAD) + "element vertex 1\npropulsion float x\n",
			"looking for \"propery\", got \"propulsion\""},
		{std::string(HEAD) + "element vertex 4\nproperty float x\nproperty float y\n" + faces +
			"end_header\n" + VERTS, "weird vertex format, didn't find 3 numbers"},
		// An indented property line ends the element's properties.
		{std::string(HEAD) + "element vertex 4\nproperty float x\nproperty float y\n property float z\n" +
			faces + "end_header\n" + VERTS, "weird vertex format, didn't find 3 numbers"},
		{std::string(HEAD) + XYZ + "element face 1\nproperty int count\nend_header\n" + VERTS + "3 0 1 2\n",
			"weird face format, didn't find an index list"},
		{std::string(HEAD) + "element face 0\nend_header\n", "some important element"},
		// A skipped element whose count runs past the end of the file.
		{std::string(HEAD) + "element edge 4000000000\nproperty int v\n" + XYZ + faces +
			"end_header\n0 1\n", "vertex data loading failed, format inconsistent"},
	};
	// Each case must fail and log an error with the "E: ply(<path>): " prefix followed by its
	// message.
	for(const Case &c : cases) {
		write(c.text);
		LogCapture log;
		TriMesh *mesh = load_mesh_ply(path.c_str());
		EXPECT_EQ(mesh, (TriMesh*)0) << c.text;
		// Deleting a null pointer does nothing; if a case wrongly yields a mesh, this still frees
		// it.
		delete mesh;
		EXPECT_TRUE(log.contains("E: ply(" + path + "): " + c.message))
			<< "wanted: " << c.message << "\ngot: " << log.joined() << "\nfor:\n" << c.text;
	}
}

}  // namespace
