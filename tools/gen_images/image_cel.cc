// The blob's cel-shading ramp: lighting intensity from 0 (left) to 1 (right)
// mapped to four flat tones of the blob's orange and a white highlight. The
// ramp carries the colour itself, so a shader uses the texel as the lit
// colour. Every row is the same; the texture is 2D only because the loader
// makes 2D textures.
#include "canvas.h"
#include "images.h"

namespace {

struct Band {
	float upto;  // intensity where the band ends
	Rgba colour;
};

// The third band is the material's own diffuse orange (0.926, 0.58, 0.27).
const Band bands[] = {
	{0.22f, Rgba(0.26f, 0.10f, 0.05f)},
	{0.50f, Rgba(0.60f, 0.30f, 0.12f)},
	{0.82f, Rgba(0.926f, 0.58f, 0.27f)},
	{0.95f, Rgba(1.00f, 0.82f, 0.56f)},
	{1.01f, Rgba(1.00f, 0.98f, 0.92f)},
};

}  // namespace

bool make_cel_palette(const std::string &dir)
{
	const int width = 256, height = 16;
	Canvas img(width, height);
	img.dither = false;
	for(int x = 0; x < width; x++) {
		float t = (x + 0.5f) / width;
		Rgba c = bands[0].colour;
		for(const Band &b : bands) {
			c = b.colour;
			if(t < b.upto) break;
		}
		for(int y = 0; y < height; y++) {
			img.at(x, y) = c;
		}
	}
	return img.save_png(dir + "cont_cel_pal.png", false);
}
