// The sky box: a dusk sky with clouds over a line of hills, painted as one
// function of the view direction and sampled onto six faces, so that the
// faces meet without a seam whatever their size.
#include <math.h>
#include <stdint.h>

#include "canvas.h"
#include "images.h"
#include "math/vector.h"
#include "noise.h"

namespace {

const int face_size = 1024;

// How the sky box shows a face: a square facing the viewer at the centre,
// with the image's centre in direction `centre`, its right edge towards
// `right` and its top edge towards `up`. The squares are built facing the
// centre with their texture upright along the plane's own basis, which turns
// the -z face upside down and lays the +y and -y faces with their tops
// towards -z and +z.
struct FaceFrame {
	const char *name;
	Vector3 centre, right, up;
};

const FaceFrame faces[6] = {
	{"px.jpg", Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)},
	{"nx.jpg", Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
	{"py.jpg", Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)},
	{"ny.jpg", Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
	{"pz.jpg", Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
	{"nz.jpg", Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, -1, 0)},
};

class Sky {
public:
	Sky();
	Rgba colour(const Vector3 &dir) const;

private:
	Noise cloud_noise, hill_noise, ground_noise;
	Vector3 sun;

	Rgba air(const Vector3 &d, float sun_cos) const;
	float stars(const Vector3 &d) const;
};

uint32_t hash3(int x, int y, int z)
{
	uint32_t h = (uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ (uint32_t)z * 0xcb1ab31fu;
	h ^= h >> 15;
	h *= 0x2c1b3c6du;
	h ^= h >> 12;
	h *= 0x297a2d39u;
	h ^= h >> 15;
	return h;
}

float unit(uint32_t h)
{
	return (h >> 8) * (1.0f / 16777216.0f);
}

Sky::Sky()
	: cloud_noise(101), hill_noise(202), ground_noise(303)
{
	// Low in the sky, between +z and +x, where the sun sets.
	sun = Vector3(0.62f, 0.085f, 0.78f).normalized();
}

// The clear sky: a gradient from the warm horizon to the deep zenith, warmer
// towards the sun, with the sun's glow and disc.
Rgba Sky::air(const Vector3 &d, float sun_cos) const
{
	const Rgba zenith(0.05f, 0.06f, 0.22f);
	const Rgba upper(0.18f, 0.20f, 0.50f);
	const Rgba warm(1.00f, 0.56f, 0.28f);
	const Rgba cool(0.60f, 0.40f, 0.60f);

	float e = d.y > 0.0f ? d.y : 0.0f;
	float towards_sun = powf(0.5f + 0.5f * sun_cos, 3.0f);
	Rgba horizon = mix(cool, warm, towards_sun);
	float t = powf(e, 0.5f);
	Rgba c = mix(horizon, upper, smoothstep(0.0f, 0.55f, t));
	c = mix(c, zenith, smoothstep(0.45f, 1.0f, t));

	float s = sun_cos > 0.0f ? sun_cos : 0.0f;
	float glow = 0.55f * powf(s, 24.0f) + 0.22f * powf(s, 4.0f) * (1.0f - e);
	c = c + Rgba(1.0f, 0.62f, 0.32f, 0.0f) * glow;
	// The disc, about 0.8 degrees across, with a soft rim.
	float disc = smoothstep(0.99988f, 0.99992f, sun_cos);
	c = mix(c, Rgba(1.0f, 0.94f, 0.80f), disc);
	c.a = 1.0f;
	return c;
}

// Faint stars high up: at most one per cell of a grid over direction
// space. A star sits anywhere in its cell, so the cells on the near side of
// the point are looked at too and no star is cut at a cell border.
float Sky::stars(const Vector3 &d) const
{
	const float scale = 140.0f;
	Vector3 p = d * scale;
	float fx = floorf(p.x), fy = floorf(p.y), fz = floorf(p.z);
	int cx = (int)fx, cy = (int)fy, cz = (int)fz;
	int sx = p.x - fx < 0.5f ? -1 : 1;
	int sy = p.y - fy < 0.5f ? -1 : 1;
	int sz = p.z - fz < 0.5f ? -1 : 1;
	float best = 0.0f;
	for(int n = 0; n < 8; n++) {
		int x = cx + ((n & 1) ? sx : 0);
		int y = cy + ((n & 2) ? sy : 0);
		int z = cz + ((n & 4) ? sz : 0);
		uint32_t h = hash3(x, y, z);
		if((h & 0xff) > 2) continue;
		Vector3 star(x + unit(hash3(x, y, z + 7919)),
				y + unit(hash3(x, y + 7919, z)),
				z + unit(hash3(x + 7919, y, z)));
		star = star.normalized() * scale;
		float dist = (p - star).length();
		// About a pixel and a half across on a face.
		float b = expf(-dist * dist * 14.0f) * (0.25f + 0.75f * unit(h * 2654435761u));
		if(b > best) best = b;
	}
	return best;
}

Rgba Sky::colour(const Vector3 &dir) const
{
	Vector3 d = dir.normalized();
	float sun_cos = dot_product(d, sun);
	float e = d.y;
	// The angle one pixel covers, for smooth edges.
	const float pixel = 1.6f / face_size;

	Rgba c = air(d, sun_cos);

	if(e > 0.25f) {
		c = c + Rgba(0.85f, 0.88f, 1.0f, 0.0f) * (0.8f * stars(d) * smoothstep(0.3f, 0.8f, e));
	}

	// Clouds on a flat layer above the viewer: far clouds crowd towards the
	// horizon and fade into its haze.
	if(e > 0.0f) {
		float k = 1.0f / (e + 0.08f);
		float u = d.x * k * 0.9f, v = d.z * k * 0.9f;
		float n = cloud_noise.fbm(u, v, 0.37f, 6);
		float cover = smoothstep(0.02f, 0.32f, n) * smoothstep(0.0f, 0.14f, e);
		if(cover > 0.0f) {
			// Thinner cloud towards the sun is lit through; the difference
			// with a sample nearer the sun shades the billows.
			float n2 = cloud_noise.fbm(u + sun.x * 0.12f, v + sun.z * 0.12f, 0.37f, 3);
			float lit = clamp01(0.55f + (n - n2) * 3.0f);
			float towards_sun = powf(0.5f + 0.5f * sun_cos, 4.0f);
			Rgba dark(0.22f, 0.17f, 0.33f);
			Rgba bright = mix(Rgba(0.80f, 0.56f, 0.66f), Rgba(1.0f, 0.66f, 0.40f), towards_sun);
			Rgba cloud = mix(dark, bright, lit);
			// A bright edge where thin cloud passes in front of the sun.
			cloud = cloud + Rgba(1.0f, 0.7f, 0.4f, 0.0f) * (powf(clamp01(sun_cos), 40.0f) * (1.0f - cover) * 1.5f);
			cloud.a = 1.0f;
			c = mix(c, cloud, cover * 0.92f);
		}
	}

	// Hills along the horizon, in two rows: a far hazy one and a near dark
	// one that also forms the land below.
	float hx = d.x, hz = d.z;
	float hl = sqrtf(hx * hx + hz * hz);
	if(e < 0.16f && e > -0.035f && hl > 1e-4f) {
		hx /= hl;
		hz /= hl;
		float far = 0.5f + 0.5f * hill_noise.fbm(hx * 2.2f, hz * 2.2f, 1.3f, 6);
		float far_top = 0.02f + 0.12f * far * far;
		float near = 0.5f + 0.5f * hill_noise.fbm(hx * 3.1f + 40.0f, hz * 3.1f, 7.9f, 6);
		float near_top = -0.004f + 0.07f * near * near;

		Rgba haze = mix(Rgba(0.62f, 0.42f, 0.55f), Rgba(0.95f, 0.58f, 0.38f), powf(0.5f + 0.5f * sun_cos, 3.0f));
		Rgba far_col = mix(Rgba(0.26f, 0.18f, 0.34f), haze, 0.45f);
		float far_cover = smoothstep(far_top + pixel, far_top - pixel, e);
		// Haze thickens towards the foot of the far hills.
		far_col = mix(far_col, haze, 0.35f * smoothstep(far_top, -0.01f, e));
		c = mix(c, far_col, far_cover);

		Rgba near_col = mix(Rgba(0.11f, 0.08f, 0.16f), haze, 0.18f);
		float near_cover = smoothstep(near_top + pixel, near_top - pixel, e);
		c = mix(c, near_col, near_cover);
	}

	// The land below: dark fields fading into the haze of the distance.
	if(e < 0.0f) {
		float k = 1.0f / (-e + 0.05f);
		float n = ground_noise.fbm(d.x * k * 2.0f, d.z * k * 2.0f, 0.71f, 4);
		Rgba near_land(0.07f, 0.055f, 0.10f);
		Rgba far_land(0.16f, 0.11f, 0.19f);
		Rgba land = mix(far_land, near_land, smoothstep(0.0f, 0.5f, -e));
		land = land * (0.8f + 0.4f * n);
		// The wet fields catch a little of the sunset.
		Vector3 mirrored(d.x, -d.y, d.z);
		float glint = powf(clamp01(dot_product(mirrored, sun)), 16.0f);
		land = land + Rgba(0.45f, 0.24f, 0.12f, 0.0f) * (glint * (0.6f + 0.4f * n));
		land.a = 1.0f;
		// Below the near hills' foot the land takes over.
		c = mix(c, land, smoothstep(-0.004f, -0.03f, e));
	}
	c.a = 1.0f;
	return c;
}

}  // namespace

bool make_sky_faces(const std::string &dir)
{
	Sky sky;
	bool ok = true;
	for(const FaceFrame &f : faces) {
		Canvas img(face_size, face_size);
		for(int y = 0; y < face_size; y++) {
			// Edge pixels sample the cube's edges exactly, so the faces that
			// meet there show the same colour under clamp-to-edge filtering.
			float b = 1.0f - 2.0f * y / (face_size - 1);
			for(int x = 0; x < face_size; x++) {
				float a = 2.0f * x / (face_size - 1) - 1.0f;
				img.at(x, y) = sky.colour(f.centre + f.right * a + f.up * b);
			}
		}
		ok = img.save_jpeg(dir + f.name, 92) && ok;
	}
	return ok;
}
