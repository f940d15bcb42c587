/*
 * Blurs and packs float pictures. Plane and Canvas blur with a normalised Gaussian kernel, run as
 * a horizontal and then a vertical blur_pass. Canvas::pack rounds each pixel, optionally dithered,
 * into 0xAARRGGBB words for the PNG and JPEG writers.
 */
#include "canvas.h"

#include <math.h>

#include "image_write.h"
#include "rng.h"

namespace {

std::vector<float> gaussian_kernel(float sigma)
{
	// The kernel reaches three sigma each side, with at least one tap. Sigma 1.5 gives radius 5
	// and 11 weights, normalised below to sum 1 so flat areas keep their value.
	int radius = (int)ceilf(sigma * 3.0f);
	if(radius < 1) radius = 1;
	std::vector<float> k(2 * radius + 1);
	float sum = 0.0f;
	for(int i = -radius; i <= radius; i++) {
		k[i + radius] = expf(-(float)(i * i) / (2.0f * sigma * sigma));
		sum += k[i + radius];
	}
	for(float &w : k) w /= sum;
	return k;
}

int edge_index(int i, int n, bool wrap)
{
	if(wrap) {
		// % keeps the sign of i, so -1 % 512 is -1, and adding n gives 511.
		i %= n;
		return i < 0 ? i + n : i;
	}
	return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// One pass along rows or columns of any pixel type with + and * float. Each
// line is copied with `radius` pixels of wrapped or repeated edge on both
// sides, so the inner loop needs no index checks.
template <typename T>
void blur_pass(std::vector<T> &data, int width, int height, const std::vector<float> &kernel,
		bool horizontal, bool wrap)
{
	int radius = (int)kernel.size() / 2;
	int len = horizontal ? width : height;
	int lines = horizontal ? height : width;
	size_t step = horizontal ? 1 : width;
	std::vector<T> line(len + 2 * radius);
	for(int l = 0; l < lines; l++) {
		T *first = &data[horizontal ? (size_t)l * width : (size_t)l];
		for(int i = -radius; i < len + radius; i++) {
			// The line is buffered because results are written back into the same data; src[k]
			// then reads the unblurred pixel at offset k - radius.
			line[i + radius] = first[edge_index(i, len, wrap) * step];
		}
		for(int i = 0; i < len; i++) {
			const T *src = &line[i];
			T acc = src[0] * kernel[0];
			for(int k = 1; k < (int)kernel.size(); k++) {
				acc += src[k] * kernel[k];
			}
			first[i * step] = acc;
		}
	}
}

int to_byte(float c, float dither)
{
	// Adding 0.5 before flooring rounds to the nearest step. The dither shifts that threshold, so
	// a value 0.3 steps above k lands on k or k + 1 from pixel to pixel.
	int v = (int)floorf(clamp01(c) * 255.0f + dither + 0.5f);
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace

Plane::Plane(int width, int height)
	: width(width), height(height), v((size_t)width * height, 0.0f)
{
}

void Plane::blur(float sigma, bool wrap_x, bool wrap_y)
{
	std::vector<float> k = gaussian_kernel(sigma);
	blur_pass(v, width, height, k, true, wrap_x);
	blur_pass(v, width, height, k, false, wrap_y);
}

Canvas::Canvas(int width, int height)
	: width(width), height(height), px((size_t)width * height), dither(true)
{
}

void Canvas::blur(float sigma, bool wrap_x, bool wrap_y)
{
	std::vector<float> k = gaussian_kernel(sigma);
	blur_pass(px, width, height, k, true, wrap_x);
	blur_pass(px, width, height, k, false, wrap_y);
}

std::vector<uint32_t> Canvas::pack(uint64_t dither_seed) const
{
	Rng rng(dither_seed);
	std::vector<uint32_t> out(px.size());
	for(size_t i = 0; i < px.size(); i++) {
		const Rgba &c = px[i];
		// One dither value for the three colour channels keeps the noise
		// grey instead of coloured.
		float d = dither ? rng.next_float() - 0.5f : 0.0f;
		// Alpha draws its own dither after the colour's, always two draws per pixel while
		// dithering.
		float da = dither ? rng.next_float() - 0.5f : 0.0f;
		uint32_t r = to_byte(c.r, d), g = to_byte(c.g, d), b = to_byte(c.b, d);
		uint32_t a = to_byte(c.a, da);
		out[i] = (a << 24) | (r << 16) | (g << 8) | b;
	}
	return out;
}

bool Canvas::save_png(const std::string &path, bool alpha) const
{
	// The seed depends only on the size, so each save of a canvas dithers the same way.
	std::vector<uint32_t> pixels = pack(width * 7919 + height);
	return write_png(path.c_str(), width, height, pixels.data(), alpha);
}

bool Canvas::save_jpeg(const std::string &path, int quality) const
{
	std::vector<uint32_t> pixels = pack(width * 7919 + height);
	return write_jpeg(path.c_str(), width, height, pixels.data(), quality);
}
