#include "p_tunnel.h"
#include "dsys/phase_probe.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "quelmar/quality.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/light.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"
#include "quelmar/trimesh.h"

extern const float tunnel_duration = 8.0f;

namespace {

// The squares' own alpha factor, unless the "glow" track says otherwise.
const float square_alpha = 0.999f;

// Exit status when the tunnel's program cannot be built: the show cannot
// run without it, and a launcher must not mistake that for a completed
// show.
const int missing_content_status = 1;

const char *const vertex_shader_file = "sdr/tunnel_v.glsl";
const char *const pixel_shader_file = "sdr/tunnel_p.glsl";

// Both live for the whole run, like the shaders they use.
GfxProg *tunnel_prog;
ObjPlane *tplane;  // the one square, drawn forty times a frame

// The layered squares touch each pixel some seven times a frame, which is
// most of the show's cost on a processor drawing alone. Their glow is
// soft, so they are drawn at this share of the frame's size (in each
// direction) and added onto the frame scaled up.
const float draw_scale = 0.7071f;
// At fast quality: half the size each way, a quarter of the pixels. The
// squares' lines are soft and light; scaled up they soften a little more.
const float fast_draw_scale = 0.5f;

// The square whole, as the plane primitive makes it.
ObjPlane *new_square()
{
	return new ObjPlane(Vector3(0.0f, 0.0f, -1.0f), Vector2(100.0f, 100.0f), 0);
}

// The frame texture adds nothing in the square's middle, and the squares
// near the camera fill the screen with it: drawing only the frame around
// the middle leaves the picture as it was and spares most fragments of
// the nearest layers. The plane's four corners keep their places and
// texture coordinates; the inner corners lie on the lines to the centre,
// at the given share of the way out.
void open_middle(Object *plane, float share)
{
	std::unique_ptr<ObjPlane> whole(new_square());
	const TriMesh *mesh = whole->get_mesh_ptr();
	const GeometryArray<Vertex> *va = mesh->get_vertex_array();
	const GeometryArray<Triangle> *ta = mesh->get_triangle_array();
	if(va->get_count() != 4 || ta->get_count() < 1) return;

	// Corners in the order (0, 0), (1, 0), (1, 1), (0, 1) of the texture.
	Vertex v[8];
	Vector3 centre;
	for(int i = 0; i < 4; i++) {
		const Vertex &c = va->get_data()[i];
		bool right = c.tex[0].u > 0.5f, top = c.tex[0].v > 0.5f;
		v[top ? (right ? 2 : 3) : (right ? 1 : 0)] = c;
		centre += c.pos * 0.25f;
	}
	for(int i = 0; i < 4; i++) {
		Vertex &in = v[4 + i];
		in = v[i];
		in.pos = centre + (v[i].pos - centre) * share;
		for(int set = 0; set < 2; set++) {
			in.tex[set].u = 0.5f + (v[i].tex[set].u - 0.5f) * share;
			in.tex[set].v = 0.5f + (v[i].tex[set].v - 0.5f) * share;
		}
	}

	// Four sides of two triangles, wound as the plane's own.
	const Triangle &first = ta->get_data()[0];
	const Vertex *pv = va->get_data();
	Vector3 facing = cross_product(pv[first.v[1]].pos - pv[first.v[0]].pos,
			pv[first.v[2]].pos - pv[first.v[0]].pos);
	Triangle tris[8];
	for(int i = 0; i < 4; i++) {
		int j = (i + 1) % 4;
		tris[2 * i] = Triangle(i, j, 4 + j);
		tris[2 * i + 1] = Triangle(i, 4 + j, 4 + i);
	}
	Vector3 mine = cross_product(v[1].pos - v[0].pos, v[5].pos - v[0].pos);
	for(Triangle &t : tris) {
		if(dot_product(mine, facing) < 0.0f) std::swap(t.v[1], t.v[2]);
		t.normal = first.normal;
	}
	plane->get_mesh_ptr()->set_data(v, 8, tris, 8);
}

}  // namespace

float clear_middle_share(const unsigned int *pixels, int w, int h)
{
	if(!pixels || w <= 0 || h <= 0) return 0.0f;
	// A filtered read takes the texels whose centres lie less than one
	// texel away on both axes; a little more is kept for rounding.
	const float reach = 1.0f + 1.0f / 64.0f;
	float half_w = w * 0.5f, half_h = h * 0.5f;
	float share = 1.0f;
	for(int y = 0; y < h; y++) {
		float dy = fabsf(y + 0.5f - half_h);
		for(int x = 0; x < w; x++) {
			if(!(pixels[(size_t)y * w + x] >> 24)) continue;
			float dx = fabsf(x + 0.5f - half_w);
			// Out of reach along either axis is out of reach.
			float clear = std::max((dx - reach) / half_w, (dy - reach) / half_h);
			share = std::min(share, clear);
		}
	}
	return std::max(share, 0.0f);
}

float tunnel_offset(float s)
{
	float off = 100.0f * (s - tunnel_duration);
	if(s < tunnel_duration) {
		// fmodf keeps the sign, so the offset stays in (-15, 0].
		off = fmodf(off, TUNNEL_SPACING);
	}
	return off;
}

float tunnel_depth(int i, float s)
{
	return TUNNEL_FARTHEST - (TUNNEL_SPACING * i + tunnel_offset(s));
}

Vector3 tunnel_square_pos(float depth, float s)
{
	double u = depth / TUNNEL_FARTHEST;  // 0 at the camera, 1 at the far end
	double a = u + 1.5 * s;
	double b = u + 2.0 * s;
	return Vector3((float)((sin(a) + 0.6 * cos(b)) * 125.0 * u),
			(float)((cos(a) + 0.6 * sin(b)) * 125.0 * u), depth);
}

float tunnel_shader_time(float depth, float s)
{
	return depth / 100.0f + 2.0f * s;
}

TunnelPart::TunnelPart()
	: dsys::ScenePart("tunnel", (Scene*)0),
	  tracks(this, part_track_values("tunnel"), true)
{
	set_scene(new Scene);
	clear_frame_as_part();
	scene->add_camera(new TargetCamera(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f)));
	scene->add_light(new PointLight(Vector3(-100.0f, 100.0f, -100.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)));

	tplane = new_square();
	tplane->get_material_ptr()->alpha = square_alpha;
	tplane->set_zwrite(false);
	// The squares add up: the blending factors must be used as given rather
	// than chosen from the material's alpha.
	tplane->set_handle_blending(false);
	tplane->set_blending(true);
	tplane->set_blending_mode(BLEND_SRC_ALPHA, BLEND_ONE);

	unsigned int vs = get_shader(vertex_shader_file, SHADER_KIND_VERTEX);
	unsigned int ps = get_shader(pixel_shader_file, SHADER_KIND_PIXEL);
	tunnel_prog = new GfxProg(vs, ps);
	tunnel_prog->link();
	// A program missing one of its shaders may still link, so both are
	// checked too.
	if(!vs || !ps || !tunnel_prog->is_linked()) {
		error("tunnel: could not build the GPU program from %s and %s",
				vertex_shader_file, pixel_shader_file);
		exit(missing_content_status);
	}
	tunnel_prog->set_parameter("farthest", TUNNEL_FARTHEST);
	tplane->set_gfx_program(tunnel_prog);

	// A missing texture has been reported by the image loader.
	square_tex = get_texture("data/img/04.png");
	tplane->get_material_ptr()->set_texture(square_tex, TEXSLOT_BASE);
	fit_square_to_picture();
}

void TunnelPart::fit_square_to_picture()
{
	if(!square_tex || square_tex->get_pixel_generation() == fitted_generation) return;
	square_tex->lock();
	float share = clear_middle_share(square_tex->buffer.data, square_tex->buffer.width,
			square_tex->buffer.height);
	square_tex->unlock();
	fitted_generation = square_tex->get_pixel_generation();
	open_middle(tplane, share);
}

TunnelPart::~TunnelPart()
{
	// The square is drawn by hand, not by the scene, so it is not the
	// scene's to delete.
	delete tplane;
	tplane = 0;
	delete tunnel_prog;
	tunnel_prog = 0;
}

void TunnelPart::draw_part()
{
	// The director may have reloaded the picture.
	fit_square_to_picture();
	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), LOCAL_PRS_TIME);
	scene->render(LOCAL_PRS_TIME);
	tracks.end_camera();
	// How brightly the squares add up, and how far the far end sways
	// (a factor: 1 is the part's own bend; 1 leaves every bit as it is).
	tplane->get_material_ptr()->alpha = tracks.value("glow", square_alpha);
	float bend = tracks.value("bend", 1.0f);

	float s = (float)time / 1000.0f;
	// Farthest first; depth writes are off and the squares add, so the
	// order hides nothing. Nor does the depth test: the tunnel is drawn
	// first or over a cleared frame, so it is switched off, sparing a
	// depth read for every one of the many layered fragments.
	set_zbuffering(false);
	bool reduced = reduced_draw.begin(fast_quality() ? fast_draw_scale : draw_scale);
	for(int i = 0; i < TUNNEL_SQUARES; i++) {
		float z = tunnel_depth(i, s);
		tunnel_prog->set_parameter("t", tunnel_shader_time(z, s));
		Vector3 pos = tunnel_square_pos(z, s);
		pos.x *= bend;
		pos.y *= bend;
		tplane->set_position(pos, LOCAL_PRS_TIME);
		tplane->render(LOCAL_PRS_TIME);
	}
	dsys::end_phase("tunnel.squares");
	// Cleared by the part and drawn on by no one else, the frame is black
	// under the squares.
	if(reduced) reduced_draw.add_to_frame(get_clear() && scene->get_object_list()->empty());
	set_zbuffering(true);
}
