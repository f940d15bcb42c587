/*
 * Turns a string into a solid slab mesh. FreeType's outline decomposer calls the OutlineWalk
 * callbacks, which gather every glyph's contours in font units, flatten curves into straight
 * pieces and shift each glyph by the advances and kerning so far. make_text_mesh cleans the
 * contours and drops those under three points. It then scales the capitals to the requested height
 * about a centred origin and passes the contours to the GLU tessellator through fill_contours for
 * the two flat caps. Walls are quads along each contour, turned away from the ink by ink_on_right,
 * which probes the non-zero winding number just beside the contour.
 */
#include "text_mesh.h"

#include <stdio.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <GL/glu.h>

#include <vector>

namespace {

typedef std::vector<Vec2> Contour;

// Straight pieces per quadratic or cubic outline segment.
const int curve_steps = 6;

// State shared by the four outline callbacks through FreeType's user pointer. pen is the last
// point reached, which is where the next curve starts.
struct OutlineWalk {
	std::vector<Contour> contours;
	Vec2 pen;
	Vec2 offset;  // where the current glyph starts, in font units
};

Vec2 ft_point(const FT_Vector *v, const OutlineWalk *w)
{
	return Vec2((float)v->x + w->offset.x, (float)v->y + w->offset.y);
}

int on_move(const FT_Vector *to, void *user)
{
	OutlineWalk *w = (OutlineWalk*)user;
	w->pen = ft_point(to, w);
	// Each move opens a new contour holding its first point. The other callbacks append to back(),
	// so a move must come before them.
	w->contours.push_back(Contour(1, w->pen));
	return 0;
}

int on_line(const FT_Vector *to, void *user)
{
	OutlineWalk *w = (OutlineWalk*)user;
	w->pen = ft_point(to, w);
	w->contours.back().push_back(w->pen);
	return 0;
}

int on_conic(const FT_Vector *control, const FT_Vector *to, void *user)
{
	OutlineWalk *w = (OutlineWalk*)user;
	Vec2 p0 = w->pen, p1 = ft_point(control, w), p2 = ft_point(to, w);
	// The loop starts at i = 1 because p0 is already in the contour; six steps add six points, the
	// last being p2.
	for(int i = 1; i <= curve_steps; i++) {
		float t = (float)i / curve_steps, s = 1 - t;
		w->contours.back().push_back(p0 * (s * s) + p1 * (2 * s * t) + p2 * (t * t));
	}
	w->pen = p2;
	return 0;
}

int on_cubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
	OutlineWalk *w = (OutlineWalk*)user;
	Vec2 p0 = w->pen, p1 = ft_point(c1, w), p2 = ft_point(c2, w), p3 = ft_point(to, w);
	for(int i = 1; i <= curve_steps; i++) {
		float t = (float)i / curve_steps, s = 1 - t;
		w->contours.back().push_back(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
	}
	w->pen = p3;
	return 0;
}

// Drops repeated points, including a last point equal to the first.
void clean_contour(Contour *c)
{
	Contour out;
	for(const Vec2 &p : *c) {
		// The 1e-3 tolerance is in font units at this stage.
		if(out.empty() || length(p - out.back()) > 1e-3f) out.push_back(p);
	}
	while(out.size() > 1 && length(out.back() - out.front()) <= 1e-3f) out.pop_back();
	*c = out;
}

// The tessellator's output: triangles over a shared vertex list.
struct Tess {
	std::vector<Vec2> verts;
	std::vector<int> tris;
	// Heap ints whose addresses GLU passes back to tess_vertex. fill_contours frees them once the
	// polygon is finished.
	std::vector<int*> extra;  // vertices the tessellator created at crossings
	bool failed;
};

void GLAPIENTRY tess_vertex(void *vdata, void *pdata)
{
	Tess *t = (Tess*)pdata;
	// vdata points at an index, either from ids or from tess_combine.
	t->tris.push_back(*(int*)vdata);
}

void GLAPIENTRY tess_combine(GLdouble coords[3], void *[4], GLfloat [4], void **out, void *pdata)
{
	Tess *t = (Tess*)pdata;
	t->verts.push_back(Vec2((float)coords[0], (float)coords[1]));
	// The index lives on the heap because GLU keeps the pointer until the polygon ends, and verts
	// may reallocate in the meantime.
	int *idx = new int((int)t->verts.size() - 1);
	t->extra.push_back(idx);
	*out = idx;
}

// Registering an edge-flag callback makes the tessellator emit plain
// triangles only (no fans or strips).
void GLAPIENTRY tess_edge_flag(GLboolean, void *) {}

void GLAPIENTRY tess_error(GLenum, void *pdata)
{
	((Tess*)pdata)->failed = true;
}

// Fills the contours with the non-zero rule that TrueType outlines use.
bool fill_contours(const std::vector<Contour> &contours, Tess *t)
{
	// ids and coords must stay alive until gluTessEndPolygon, since GLU holds pointers into both.
	std::vector<int> ids;
	for(const Contour &c : contours) {
		for(const Vec2 &p : c) t->verts.push_back(p);
	}
	ids.resize(t->verts.size());
	std::vector<GLdouble> coords(t->verts.size() * 3, 0.0);
	for(size_t i = 0; i < t->verts.size(); i++) {
		ids[i] = (int)i;
		coords[i * 3] = t->verts[i].x;
		coords[i * 3 + 1] = t->verts[i].y;
	}
	t->failed = false;

	GLUtesselator *tess = gluNewTess();
	if(!tess) return false;
	gluTessCallback(tess, GLU_TESS_VERTEX_DATA, (_GLUfuncptr)tess_vertex);
	gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)tess_combine);
	gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, (_GLUfuncptr)tess_edge_flag);
	gluTessCallback(tess, GLU_TESS_ERROR_DATA, (_GLUfuncptr)tess_error);
	gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
	gluTessNormal(tess, 0, 0, 1);
	gluTessBeginPolygon(tess, t);
	size_t base = 0;
	for(const Contour &c : contours) {
		gluTessBeginContour(tess);
		for(size_t i = 0; i < c.size(); i++) {
			// base maps each contour's points to their slots in the flat arrays, which hold all
			// contours in order.
			gluTessVertex(tess, &coords[(base + i) * 3], &ids[base + i]);
		}
		gluTessEndContour(tess);
		base += c.size();
	}
	gluTessEndPolygon(tess);
	gluDeleteTess(tess);
	for(int *p : t->extra) delete p;
	t->extra.clear();
	// The check fails when the error callback fired or a partial triangle was emitted.
	return !t->failed && t->tris.size() % 3 == 0;
}

// Non-zero winding number of all contours around p.
int winding_at(const std::vector<Contour> &contours, const Vec2 &p)
{
	// Counts crossings of a ray to the right of p. An upward edge with p on its left adds 1, and a
	// downward edge with p on its right subtracts 1.
	int w = 0;
	for(const Contour &c : contours) {
		for(size_t i = 0; i < c.size(); i++) {
			const Vec2 &a = c[i], &b = c[(i + 1) % c.size()];
			float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
			if(a.y <= p.y) {
				if(b.y > p.y && side > 0) w++;
			} else {
				if(b.y <= p.y && side < 0) w--;
			}
		}
	}
	return w;
}

// Whether the ink lies to the right of the contour's direction of travel,
// probed just beside the middle of its longest edge.
bool ink_on_right(const std::vector<Contour> &contours, const Contour &c)
{
	// The longest edge is used so that the probe, offset by 1% of its length plus 1e-3, lands just
	// beside the contour rather than across another one.
	size_t best = 0;
	float best_len = -1;
	for(size_t i = 0; i < c.size(); i++) {
		float len = length(c[(i + 1) % c.size()] - c[i]);
		if(len > best_len) {
			best_len = len;
			best = i;
		}
	}
	const Vec2 &a = c[best], &b = c[(best + 1) % c.size()];
	Vec2 e = (b - a) * (1.0f / best_len);
	// right is e turned clockwise.
	Vec2 right(e.y, -e.x);
	Vec2 probe = (a + b) * 0.5f + right * (best_len * 0.01f + 1e-3f);
	return winding_at(contours, probe) != 0;
}

}  // namespace

bool make_text_mesh(const char *font_path, const char *text, float height, float depth, TextMesh *out)
{
	FT_Library lib;
	if(FT_Init_FreeType(&lib)) {
		fprintf(stderr, "%s: FreeType would not start\n", font_path);
		return false;
	}
	FT_Face face;
	if(FT_New_Face(lib, font_path, 0, &face)) {
		fprintf(stderr, "%s: cannot read the font\n", font_path);
		FT_Done_FreeType(lib);
		return false;
	}

	FT_Outline_Funcs funcs;
	funcs.move_to = on_move;
	funcs.line_to = on_line;
	funcs.conic_to = on_conic;
	funcs.cubic_to = on_cubic;
	funcs.shift = 0;
	funcs.delta = 0;

	OutlineWalk walk;
	bool ok = true;
	FT_UInt prev = 0;
	float cap_height = 0;
	for(const char *s = text; *s && ok; s++) {
		// The cast keeps bytes above 127 from going negative; a character the font lacks gets
		// index 0.
		FT_UInt glyph = FT_Get_Char_Index(face, (unsigned char)*s);
		// Kerning applies only between two real glyphs, and it stays in font units to match
		// FT_LOAD_NO_SCALE.
		if(prev && glyph) {
			FT_Vector kern;
			if(!FT_Get_Kerning(face, prev, glyph, FT_KERNING_UNSCALED, &kern)) walk.offset.x += kern.x;
		}
		if(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
			fprintf(stderr, "%s: cannot load the glyph of '%c'\n", font_path, *s);
			ok = false;
			break;
		}
		FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
		// With no scaling, the advance is also in font units, so offsets accumulate in one unit
		// throughout.
		walk.offset.x += face->glyph->advance.x;
		prev = glyph;
	}
	// Capitals sit between the baseline and the height of 'H'.
	if(ok && !FT_Load_Glyph(face, FT_Get_Char_Index(face, 'H'), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) {
		FT_BBox box;
		FT_Outline_Get_CBox(&face->glyph->outline, &box);
		cap_height = (float)box.yMax;
	}
	FT_Done_Face(face);
	FT_Done_FreeType(lib);
	// cap_height stays 0 if the font has no loadable 'H', which would leave nothing to scale by.
	if(!ok || cap_height <= 0) return false;

	for(Contour &c : walk.contours) clean_contour(&c);
	std::vector<Contour> contours;
	for(const Contour &c : walk.contours) {
		// Fewer than three points enclose no area.
		if(c.size() >= 3) contours.push_back(c);
	}

	// Font units to world units, centred on the origin.
	float scale = height / cap_height;
	float minx = 1e30f, maxx = -1e30f;
	for(const Contour &c : contours) {
		for(const Vec2 &p : c) {
			if(p.x < minx) minx = p.x;
			if(p.x > maxx) maxx = p.x;
		}
	}
	// Centring x on the ink's extent and y on half the cap height puts the capitals between
	// -height/2 and height/2.
	Vec2 centre((minx + maxx) * 0.5f, cap_height * 0.5f);
	for(Contour &c : contours) {
		// For example, a cap height of 1400 units and a height of 10 give a scale of 1/140.
		for(Vec2 &p : c) p = (p - centre) * scale;
	}
	float width = (maxx - minx) * scale;
	out->width = width;

	Tess tess;
	if(!fill_contours(contours, &tess)) {
		fprintf(stderr, "%s: could not fill the outlines of \"%s\"\n", font_path, text);
		return false;
	}

	float zf = -depth * 0.5f, zb = depth * 0.5f;
	float bottom = -height * 0.5f;
	// Projected from the front: one texture across the whole string.
	auto cap_uv = [&](const Vec2 &p) { return Vec2(p.x / width + 0.5f, (p.y - bottom) / (height * 1.4f)); };
	MeshData &caps = out->caps;
	caps = MeshData();
	for(int side = 0; side < 2; side++) {
		float z = side ? zb : zf;
		// The back cap repeats the tessellated vertices at a new base, so both caps index the same
		// triangles.
		int base = (int)caps.verts.size();
		for(const Vec2 &p : tess.verts) mesh_add_vertex(&caps, Vec3(p.x, p.y, z), cap_uv(p));
		Vec3 outward(0, 0, side ? 1 : -1);
		for(size_t i = 0; i + 2 < tess.tris.size(); i += 3) {
			mesh_add_face(&caps, base + tess.tris[i], base + tess.tris[i + 1], base + tess.tris[i + 2], outward);
		}
	}

	// Walls face away from the ink.
	MeshData &sides = out->sides;
	sides = MeshData();
	for(const Contour &c : contours) {
		// Decides which perpendicular of each edge points away from the ink.
		bool ink_right = ink_on_right(contours, c);
		size_t n = c.size();
		float along = 0;
		for(size_t i = 0; i < n; i++) {
			const Vec2 &p = c[i], &q = c[(i + 1) % n];
			Vec2 e = q - p;
			float len = length(e);
			// left is e turned counterclockwise; when the ink lies to the right, left points out
			// of the letter.
			Vec2 left(-e.y, e.x);
			Vec2 away = ink_right ? left : left * -1.0f;
			Vec3 outward(away.x, away.y, 0);
			// u is distance along the contour divided by height and carries on from edge to edge;
			// for example, an edge 5 long at height 10 spans 0.5.
			float u0 = along / height, u1 = (along + len) / height;
			along += len;
			// Each edge gets four vertices of its own, so walls share no vertices or normals with
			// their neighbours.
			int a = mesh_add_vertex(&sides, Vec3(p.x, p.y, zf), Vec2(u0, 0));
			int b = mesh_add_vertex(&sides, Vec3(q.x, q.y, zf), Vec2(u1, 0));
			int cc = mesh_add_vertex(&sides, Vec3(q.x, q.y, zb), Vec2(u1, depth / height));
			int d = mesh_add_vertex(&sides, Vec3(p.x, p.y, zb), Vec2(u0, depth / height));
			mesh_add_quad(&sides, a, b, cc, d, outward);
		}
	}
	return true;
}
