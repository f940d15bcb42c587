// The generated show content: the 3DS scenes hold what the parts look up,
// in the loader's conventions (y-up after the axis swap, faces facing out,
// keys at 30 frames per second); every texture their materials and the
// particle descriptions name is on disk in a form the image reader takes;
// the curve files follow the curve format and load; the particle
// descriptions read cleanly with the key-and-value reader.
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "log_capture.h"

#if __has_include("gfx/curve_file.h")
#include "gfx/curve_file.h"
#define HAVE_CURVE_LOADER 1
#endif
#if __has_include("common/config_file.h")
#include "common/config_file.h"
#define HAVE_CONFIG_READER 1
#endif
#if __has_include("image/image.h")
#include "image/image.h"
#define HAVE_IMAGE_READER 1
#endif

namespace {

std::string show_path(const std::string &rel)
{
	return std::string(SHOW_DIR) + "/" + rel;
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::string line;
	std::istringstream in(text);
	while(std::getline(in, line)) lines.push_back(line);
	return lines;
}

bool is_pow2(unsigned v) { return v && !(v & (v - 1)); }

// ---- Images -----------------------------------------------------------

// Checks one image named by the content: a lower-case file name, a PNG of
// 8-bit RGB or RGBA or a JPEG with a JFIF marker, power-of-two sides, and
// (where the engine's reader is built) that it loads.
void expect_good_image(const std::string &path)
{
	SCOPED_TRACE(path);
	std::string base = path.substr(path.rfind('/') + 1);
	std::string lower = base;
	std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
	EXPECT_EQ(base, lower);

	std::string data = read_file(path);
	ASSERT_GT(data.size(), 32u) << "missing or empty";
	const unsigned char *b = (const unsigned char*)data.data();
	unsigned w = 0, h = 0;
	if(!memcmp(b, "\x89PNG\r\n\x1a\n", 8)) {
		w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
		h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
		EXPECT_EQ(b[24], 8) << "bit depth";
		EXPECT_TRUE(b[25] == 2 || b[25] == 6) << "colour type " << (int)b[25];
	} else if(b[0] == 0xff && b[1] == 0xd8) {
		EXPECT_TRUE(b[2] == 0xff && b[3] == 0xe0 && !memcmp(b + 6, "JFIF", 5)) << "no JFIF marker";
		// Walk the markers up to the frame header.
		size_t i = 2;
		while(i + 9 < data.size() && b[i] == 0xff) {
			unsigned marker = b[i + 1], len = (b[i + 2] << 8) | b[i + 3];
			if(marker >= 0xc0 && marker <= 0xc2) {
				h = (b[i + 5] << 8) | b[i + 6];
				w = (b[i + 7] << 8) | b[i + 8];
				break;
			}
			i += 2 + len;
		}
	} else {
		ADD_FAILURE() << "neither PNG nor JPEG";
	}
	EXPECT_TRUE(is_pow2(w) && is_pow2(h)) << w << "x" << h;
#ifdef HAVE_IMAGE_READER
	LogCapture cap;
	unsigned long xsz = 0, ysz = 0;
	void *pixels = load_image(path.c_str(), &xsz, &ysz);
	EXPECT_TRUE(pixels != 0);
	EXPECT_EQ(xsz, w);
	EXPECT_EQ(ysz, h);
	if(pixels) free_image(pixels);
	EXPECT_TRUE(cap.messages().empty()) << cap.joined();
#endif
}

// ---- 3DS scenes --------------------------------------------------------

struct Vec {
	float x, y, z;
};

Vec operator-(const Vec &a, const Vec &b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec &a, const Vec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec &a, const Vec &b)
{
	return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec &a) { return sqrtf(dot(a, a)); }

// A 3DS point as the engine sees it: the z-up file's (x, y, z) is (x, z, y).
Vec engine_vec(const float *p) { return Vec{p[0], p[2], p[1]}; }

class Scene3ds {
public:
	explicit Scene3ds(const char *name)
	{
		path = show_path(std::string("data/geom/") + name);
		file = lib3ds_file_load(path.c_str());
		if(file) lib3ds_file_eval(file, 0);
	}
	~Scene3ds()
	{
		if(file) lib3ds_file_free(file);
	}

	Lib3dsMesh *mesh(const char *name) const { return lib3ds_file_mesh_by_name(file, name); }
	Lib3dsNode *node(const char *name, Lib3dsNodeTypes type) const
	{
		return lib3ds_file_node_by_name(file, name, type);
	}

	// The frames at which an object node has keys, as the loader collects
	// them (position, rotation, then scaling, without repeats).
	std::vector<int> object_frames(const char *name) const
	{
		std::vector<int> frames;
		Lib3dsNode *n = node(name, LIB3DS_OBJECT_NODE);
		if(!n) return frames;
		auto add = [&](int f) {
			if(std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
		};
		for(Lib3dsLin3Key *k = n->data.object.pos_track.keyL; k; k = k->next) add(k->tcb.frame);
		for(Lib3dsQuatKey *k = n->data.object.rot_track.keyL; k; k = k->next) add(k->tcb.frame);
		for(Lib3dsLin3Key *k = n->data.object.scl_track.keyL; k; k = k->next) add(k->tcb.frame);
		return frames;
	}

	// Engine-space position of an object node at a frame.
	Vec position(const char *name, int frame) const
	{
		Lib3dsNode *n = node(name, LIB3DS_OBJECT_NODE);
		lib3ds_node_eval(n, (float)frame);
		Vec p = engine_vec(n->data.object.pos);
		lib3ds_file_eval(file, 0);
		return p;
	}

	// Meshes whose first face names the material (the loader's choice).
	std::vector<Lib3dsMesh*> meshes_with_material(const char *mat) const
	{
		std::vector<Lib3dsMesh*> out;
		for(Lib3dsMesh *m = file->meshes; m; m = m->next) {
			if(m->faces && !strcmp(m->faceL[0].material, mat)) out.push_back(m);
		}
		return out;
	}

	std::string path;
	Lib3dsFile *file;
};

// Not animated for the loader: fewer than two key frames, or no node.
bool camera_is_still(const Scene3ds &s, const char *name)
{
	Lib3dsNode *n = s.node(name, LIB3DS_CAMERA_NODE);
	if(!n) return true;
	int keys = 0;
	for(Lib3dsLin3Key *k = n->data.camera.pos_track.keyL; k; k = k->next) keys++;
	return keys < 2;
}

Vec mesh_centroid(const Lib3dsMesh *m)
{
	Vec c = {0, 0, 0};
	for(unsigned i = 0; i < m->points; i++) {
		Vec p = engine_vec(m->pointL[i].pos);
		c.x += p.x;
		c.y += p.y;
		c.z += p.z;
	}
	float n = m->points ? (float)m->points : 1;
	return Vec{c.x / n, c.y / n, c.z / n};
}

// The engine's triangle of a face: corners (a, c, b) after the axis swap.
void engine_triangle(const Lib3dsMesh *m, unsigned face, Vec *a, Vec *b, Vec *c)
{
	const Lib3dsWord *p = m->faceL[face].points;
	*a = engine_vec(m->pointL[p[0]].pos);
	*b = engine_vec(m->pointL[p[2]].pos);
	*c = engine_vec(m->pointL[p[1]].pos);
}

// Every face of a closed, convex-ish mesh faces away from its centre.
void expect_faces_outward(const Lib3dsMesh *m)
{
	SCOPED_TRACE(m->name);
	Vec centre = mesh_centroid(m);
	int inward = 0;
	for(unsigned i = 0; i < m->faces; i++) {
		Vec a, b, c;
		engine_triangle(m, i, &a, &b, &c);
		Vec n = cross(b - a, c - a);
		Vec mid = {(a.x + b.x + c.x) / 3 - centre.x, (a.y + b.y + c.y) / 3 - centre.y, (a.z + b.z + c.z) / 3 - centre.z};
		if(dot(n, mid) <= 0) inward++;
	}
	EXPECT_EQ(inward, 0);
}

const char *const scene_files[] = {"cube-traj.3ds", "6plat.3ds", "flygreets.3ds", "designs.3ds"};

// Every scene: each mesh has its node (else the loader warns and drops its
// placement), faces name materials of the file, textured meshes carry one
// texture coordinate per point, and every texture a material names is an
// image under data/img, looked up as the loader does (the part after the
// last backslash, lower-cased).
TEST(ShowContent, ScenesAreCompleteAndTheirTexturesExist)
{
	for(const char *name : scene_files) {
		SCOPED_TRACE(name);
		Scene3ds s(name);
		ASSERT_TRUE(s.file != 0) << "lib3ds cannot load " << s.path;
		for(Lib3dsMesh *m = s.file->meshes; m; m = m->next) {
			SCOPED_TRACE(m->name);
			EXPECT_TRUE(s.node(m->name, LIB3DS_OBJECT_NODE) != 0);
			EXPECT_LE(strlen(m->name), 10u);
			EXPECT_TRUE(m->texels == 0 || m->texels == m->points);
			for(unsigned i = 0; i < m->faces; i++) {
				const char *mat = m->faceL[i].material;
				if(*mat && !lib3ds_file_material_by_name(s.file, mat)) {
					ADD_FAILURE() << "face " << i << " names the unknown material " << mat;
					break;
				}
			}
		}
		for(Lib3dsMaterial *mat = s.file->materials; mat; mat = mat->next) {
			const Lib3dsTextureMap *maps[] = {&mat->texture1_map, &mat->texture2_map, &mat->reflection_map,
				&mat->self_illum_map, &mat->bump_map};
			for(const Lib3dsTextureMap *map : maps) {
				if(!map->name[0]) continue;
				std::string tex = map->name;
				size_t slash = tex.rfind('\\');
				if(slash != std::string::npos) tex = tex.substr(slash + 1);
				std::transform(tex.begin(), tex.end(), tex.begin(), ::tolower);
				expect_good_image(show_path("data/img/" + tex));
			}
		}
	}
}

// The box part hides Box01, takes the four spheres' radii as field energies
// and plays their keys wrapped; the blob lives inside the box of +-5.65.
TEST(ShowContent, CubeTrajectoriesLoopInsideTheBox)
{
	Scene3ds s("cube-traj.3ds");
	ASSERT_TRUE(s.file != 0);
	Lib3dsMesh *box = s.mesh("Box01");
	ASSERT_TRUE(box != 0);
	float lo = 1e30f, hi = -1e30f;
	for(unsigned i = 0; i < box->points; i++) {
		for(int k = 0; k < 3; k++) {
			lo = std::min(lo, box->pointL[i].pos[k]);
			hi = std::max(hi, box->pointL[i].pos[k]);
		}
	}
	EXPECT_NEAR(lo, -5.65f, 0.05f);
	EXPECT_NEAR(hi, 5.65f, 0.05f);
	expect_faces_outward(box);

	ASSERT_TRUE(s.file->cameras != 0);
	Vec target = engine_vec(s.file->cameras->target);
	EXPECT_LT(length(target), 1e-3f);
	EXPECT_TRUE(camera_is_still(s, s.file->cameras->name));

	const char *spheres[] = {"Sphere01", "Sphere02", "Sphere03", "Sphere04"};
	for(const char *name : spheres) {
		SCOPED_TRACE(name);
		Lib3dsMesh *m = s.mesh(name);
		ASSERT_TRUE(m != 0);
		expect_faces_outward(m);
		// The energy is the largest distance of a vertex from the centroid.
		Vec c = mesh_centroid(m);
		float radius = 0;
		for(unsigned i = 0; i < m->points; i++) {
			radius = std::max(radius, length(engine_vec(m->pointL[i].pos) - c));
		}
		EXPECT_GT(radius, 0.5f);

		std::vector<int> frames = s.object_frames(name);
		ASSERT_GE(frames.size(), 2u) << "not animated";
		std::sort(frames.begin(), frames.end());
		EXPECT_EQ(frames.front(), 0);
		Vec first = s.position(name, frames.front()), last = s.position(name, frames.back());
		EXPECT_LT(length(first - last), 1e-3f) << "the wrapped loop jumps";
		for(int f : frames) {
			Vec p = s.position(name, f);
			float reach = std::max(fabsf(p.x), std::max(fabsf(p.y), fabsf(p.z))) + radius;
			EXPECT_LT(reach, 5.65f) << "frame " << f;
		}
	}
}

// The platform part: an animated Sphere01 for the camera to follow, still
// cameras (the part puts the active one at the origin), the GPU-shaded
// material on real surfaces, point lights, and a holder for the fire at
// (0, 35, 71), just under it.
TEST(ShowContent, PlatformSceneHasWhatThePartUses)
{
	Scene3ds s("6plat.3ds");
	ASSERT_TRUE(s.file != 0);
	ASSERT_TRUE(s.mesh("Sphere01") != 0);
	EXPECT_GE(s.object_frames("Sphere01").size(), 2u);
	ASSERT_TRUE(s.file->cameras != 0);
	for(Lib3dsCamera *c = s.file->cameras; c; c = c->next) EXPECT_TRUE(camera_is_still(s, c->name));
	EXPECT_TRUE(lib3ds_file_material_by_name(s.file, "01 - Default") != 0);
	EXPECT_GE(s.meshes_with_material("01 - Default").size(), 1u);

	int point_lights = 0;
	for(Lib3dsLight *l = s.file->lights; l; l = l->next) point_lights += !l->spot_light;
	EXPECT_GE(point_lights, 1);

	bool holder = false;
	for(Lib3dsMesh *m = s.file->meshes; m; m = m->next) {
		if(!m->faces || !strcmp(m->name, "Sphere01")) continue;
		Vec lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
		for(unsigned i = 0; i < m->points; i++) {
			Vec p = engine_vec(m->pointL[i].pos);
			lo = Vec{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
			hi = Vec{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
		}
		if(lo.x < 0 && hi.x > 0 && lo.z < 71 && hi.z > 71 && hi.y > 30 && hi.y <= 35) holder = true;
	}
	EXPECT_TRUE(holder) << "nothing carries the fire at (0, 35, 71)";
}

// The greets part: lettering in "03 - Default" that moves (the camera stays
// at the origin), an animated Sphere01 and a still camera.
TEST(ShowContent, GreetingsFlyPastTheViewer)
{
	Scene3ds s("flygreets.3ds");
	ASSERT_TRUE(s.file != 0);
	ASSERT_TRUE(s.mesh("Sphere01") != 0);
	EXPECT_GE(s.object_frames("Sphere01").size(), 2u);
	ASSERT_TRUE(s.file->cameras != 0);
	EXPECT_TRUE(camera_is_still(s, s.file->cameras->name));

	std::vector<Lib3dsMesh*> letters = s.meshes_with_material("03 - Default");
	ASSERT_GE(letters.size(), 4u);
	for(Lib3dsMesh *m : letters) {
		SCOPED_TRACE(m->name);
		std::vector<int> frames = s.object_frames(m->name);
		ASSERT_GE(frames.size(), 2u);
		// Somewhere on its way it comes within reach of the viewer, ahead
		// of it and not through it.
		float nearest = 1e30f;
		for(int f : frames) nearest = std::min(nearest, length(s.position(m->name, f)));
		EXPECT_LT(nearest, 300.0f);
		EXPECT_GT(nearest, 20.0f);
	}
}

// The credits part's three designs: flat ribbons in the plane z = 0 facing
// the camera on -z, with u running from 0 to 1 along the strokes.
TEST(ShowContent, DesignsAreRibbonsFacingTheCamera)
{
	Scene3ds s("designs.3ds");
	ASSERT_TRUE(s.file != 0);
	const char *names[] = {"des_sq", "des_sp", "des_fl"};
	for(const char *name : names) {
		SCOPED_TRACE(name);
		Lib3dsMesh *m = s.mesh(name);
		ASSERT_TRUE(m != 0);
		ASSERT_GT(m->faces, 0u);
		ASSERT_EQ(m->texels, m->points);
		float umin = 1, umax = 0;
		for(unsigned i = 0; i < m->points; i++) {
			umin = std::min(umin, m->texelL[i][0]);
			umax = std::max(umax, m->texelL[i][0]);
			EXPECT_NEAR(engine_vec(m->pointL[i].pos).z, 0, 1e-4f);
		}
		EXPECT_FLOAT_EQ(umin, 0);
		EXPECT_FLOAT_EQ(umax, 1);
		int away = 0;
		for(unsigned i = 0; i < m->faces; i++) {
			Vec a, b, c;
			engine_triangle(m, i, &a, &b, &c);
			if(cross(b - a, c - a).z >= 0) away++;
		}
		EXPECT_EQ(away, 0) << "faces turned away from the camera";
	}
}

// ---- Curves ------------------------------------------------------------

struct CurveFile {
	std::string type;
	std::vector<Vec> points;
};

// Checks the curve format line by line as the loader reads it, and returns
// what it found.
CurveFile check_curve_file(const std::string &path)
{
	SCOPED_TRACE(path);
	CurveFile cf;
	std::string text = read_file(path);
	EXPECT_FALSE(text.empty());
	EXPECT_EQ(text.find('\r'), std::string::npos);
	EXPECT_EQ(text.back(), '\n');
	std::vector<std::string> lines = split_lines(text);
	if(lines.size() < 4) {
		ADD_FAILURE() << "too short";
		return cf;
	}
	EXPECT_EQ(lines[0], "curve_quelmar");
	EXPECT_FALSE(lines[1].empty());
	cf.type = lines[2];
	EXPECT_TRUE(cf.type == "bspline" || cf.type == "catmullrom") << cf.type;
	EXPECT_TRUE(isdigit((unsigned char)lines[3][0]));
	size_t count = strtoul(lines[3].c_str(), 0, 10);
	EXPECT_EQ(lines.size(), 4 + count);
	for(size_t i = 4; i < lines.size(); i++) {
		const std::string &l = lines[i];
		float v[3];
		const char *p = l.c_str();
		bool ok = true;
		for(int k = 0; k < 3 && ok; k++) {
			ok = *p == '-' || *p == '.' || isdigit((unsigned char)*p);
			char *end;
			v[k] = strtof(p, &end);
			ok = ok && end != p && (k < 2 ? *end == ' ' : *end == 0);
			p = end + 1;
		}
		if(!ok) {
			ADD_FAILURE() << "bad point line " << i + 1 << ": " << l;
			break;
		}
		cf.points.push_back(Vec{v[0], v[1], v[2]});
	}
	EXPECT_GE(cf.points.size(), cf.type == "bspline" ? 4u : 2u);
#ifdef HAVE_CURVE_LOADER
	LogCapture cap;
	Curve *curve = load_curve(path.c_str());
	EXPECT_TRUE(curve != 0);
	if(curve) {
		EXPECT_EQ(curve->get_point_count(), (int)count);
		delete curve;
	}
	EXPECT_TRUE(cap.messages().empty()) << cap.joined();
#endif
	return cf;
}

TEST(ShowContent, CurveFilesFollowTheFormat)
{
	CurveFile logo = check_curve_file(show_path("data/curves/qtrz.curve"));
	ASSERT_FALSE(logo.points.empty());
	// The logo is about 122 units wide around the origin (some five sixths
	// of the frame at the intro's camera), one flat stroke.
	float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
	for(const Vec &p : logo.points) {
		xmin = std::min(xmin, p.x);
		xmax = std::max(xmax, p.x);
		ymin = std::min(ymin, p.y);
		ymax = std::max(ymax, p.y);
		EXPECT_EQ(p.z, 0);
	}
	EXPECT_NEAR(xmax - xmin, 122, 10);
	EXPECT_NEAR((xmin + xmax) / 2, 0, 5);
	EXPECT_NEAR((ymin + ymax) / 2, 0, 5);
	// Even spacing keeps the spline on the drawn path.
	for(size_t i = 1; i < logo.points.size(); i++) {
		EXPECT_LE(length(logo.points[i] - logo.points[i - 1]), 2.01f) << "point " << i;
	}

	check_curve_file(show_path("data/curves/design00"));
	check_curve_file(show_path("data/curves/design01"));
}

// The fire's spawn curve rests (runs of equal points) on the bowl in front of
// the viewer and on the brazier of every platform: each resting place, as an
// offset from the emitter at (0, 35, 71), lies just over the embers of a
// bowl in the platform scene.
TEST(ShowContent, FireRestsOnTheBowlAndEveryBrazier)
{
	CurveFile sites = check_curve_file(show_path("data/curves/fire_sites.curve"));
	EXPECT_EQ(sites.type, "bspline");
	std::vector<Vec> rests;
	size_t run = 1;
	for(size_t i = 1; i <= sites.points.size(); i++) {
		if(i < sites.points.size() && length(sites.points[i] - sites.points[i - 1]) == 0) {
			run++;
			continue;
		}
		// A B-spline stands still only over four or more equal points; the
		// short runs are the hidden turns under the ground.
		const Vec &p = sites.points[i - 1];
		if(run >= 10) rests.push_back(Vec{p.x, p.y + 35, p.z + 71});
		run = 1;
	}
	ASSERT_EQ(rests.size(), 7u);

	Scene3ds s("6plat.3ds");
	ASSERT_TRUE(s.file != 0);
	for(const Vec &r : rests) {
		SCOPED_TRACE(::testing::Message() << "fire at " << r.x << ", " << r.y << ", " << r.z);
		bool in_bowl = false;
		for(Lib3dsMesh *m : s.meshes_with_material("embers")) {
			Vec lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
			for(unsigned i = 0; i < m->points; i++) {
				Vec p = engine_vec(m->pointL[i].pos);
				lo = Vec{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
				hi = Vec{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
			}
			if(r.x > lo.x && r.x < hi.x && r.z > lo.z && r.z < hi.z && r.y >= hi.y && r.y < hi.y + 8) in_bowl = true;
		}
		EXPECT_TRUE(in_bowl) << "no embers just under this fire";
	}
}

// ---- Particle descriptions ---------------------------------------------

const char *const psys_files[] = {"data/psys/fire.psys", "data/psys/red.psys"};

enum KeyKind { NUMBER, VECTOR, COLOUR, FILE_NAME, CURVE_FILE, BLEND, FLAG };

struct PsysKey {
	const char *name;
	KeyKind kind;
};

const PsysKey psys_keys[] = {
	{"psize", NUMBER}, {"psize-r", NUMBER}, {"psize_end", NUMBER}, {"life", NUMBER}, {"life-r", NUMBER},
	{"birth-rate", NUMBER}, {"birth-rate-r", NUMBER}, {"grav", VECTOR}, {"shoot", VECTOR},
	{"shoot-r", VECTOR}, {"friction", NUMBER}, {"spawn_off", VECTOR}, {"spawn_off-r", VECTOR},
	{"spawn_offset_curve", CURVE_FILE}, {"tex", FILE_NAME}, {"color_start", COLOUR}, {"color_end", COLOUR},
	{"color", COLOUR}, {"rot", NUMBER}, {"glob_rot", NUMBER}, {"blend_src", BLEND}, {"blend_dest", BLEND},
	{"halo", FILE_NAME}, {"halo_color", COLOUR}, {"halo_size", NUMBER}, {"halo_size-r", NUMBER},
	{"halo_rot", NUMBER}, {"big_particles", FLAG}
};

// Checks one key and value as the description loader reads them.
void check_psys_option(const std::string &key, const std::string &value)
{
	SCOPED_TRACE(key + ": " + value);
	const PsysKey *known = 0;
	for(const PsysKey &k : psys_keys) {
		if(key == k.name) known = &k;
	}
	ASSERT_TRUE(known != 0) << "unknown key";
	ASSERT_FALSE(value.empty());
	size_t commas = std::count(value.begin(), value.end(), ',');
	switch(known->kind) {
	case NUMBER:
		EXPECT_TRUE(isdigit((unsigned char)value[0])) << "not read as a number";
		EXPECT_EQ(commas, 0u);
		break;
	case VECTOR:
		EXPECT_EQ(commas, 2u);
		break;
	case COLOUR:
		EXPECT_EQ(commas, 3u) << "a missing alpha reads as 0";
		break;
	case FILE_NAME:
		expect_good_image(show_path(value));
		break;
	case CURVE_FILE:
		check_curve_file(show_path(value));
		break;
	case BLEND: {
		static const char *const blends[] = {"0", "1", "srcc", "srca", "1-srcc", "1-srca", "1-dstc"};
		EXPECT_TRUE(std::find_if(std::begin(blends), std::end(blends),
			[&](const char *b) { return value == b; }) != std::end(blends));
		break;
	}
	case FLAG:
		EXPECT_EQ(value, "true");
		break;
	}
}

// Both descriptions read to the end with the key-and-value reader (a blank
// line with spaces would end them early), with known keys only, values of
// the right kind and textures that exist.
TEST(ShowContent, ParticleDescriptionsReadCleanly)
{
	for(const char *rel : psys_files) {
		SCOPED_TRACE(rel);
		std::string path = show_path(rel);
		std::string text = read_file(path);
		ASSERT_FALSE(text.empty());
		EXPECT_EQ(text.find('\r'), std::string::npos);

		// The lines that should each give one option.
		size_t expected = 0;
		for(const std::string &l : split_lines(text)) {
			EXPECT_LT(l.size(), 99u) << "longer than the reader's line buffer";
			if(!l.empty() && l[0] != '#') expected++;
		}
		ASSERT_GT(expected, 0u);

		std::vector<std::pair<std::string, std::string>> options;
#ifdef HAVE_CONFIG_READER
		set_parser_state(PS_AssignmentSymbol, ':');
		set_parser_state(PS_CommentSymbol, '#');
		ASSERT_EQ(load_config_file(path.c_str()), 0);
		while(ConfigOption *opt = get_next_option()) options.emplace_back(opt->option, opt->str_value);
		destroy_config_parser();
		set_parser_state(PS_AssignmentSymbol, '=');
		set_parser_state(PS_CommentSymbol, ';');
#else
		for(const std::string &l : split_lines(text)) {
			if(l.empty() || l[0] == '#') continue;
			std::string clean;
			for(char c : l.substr(0, l.find('#'))) {
				if(c != ' ' && c != '\t') clean += c;
			}
			size_t colon = clean.find(':');
			ASSERT_NE(colon, std::string::npos) << l;
			options.emplace_back(clean.substr(0, colon), clean.substr(colon + 1));
		}
#endif
		EXPECT_EQ(options.size(), expected);
		std::set<std::string> seen;
		for(const auto &o : options) {
			check_psys_option(o.first, o.second);
			EXPECT_TRUE(seen.insert(o.first).second) << "repeated key " << o.first;
		}
		EXPECT_TRUE(seen.count("tex")) << "no particle texture";
		EXPECT_TRUE(seen.count("birth-rate") && seen.count("life") && seen.count("psize"));
	}
}

}  // namespace
