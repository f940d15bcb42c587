// The Utah teapot: Martin Newell's classic public-domain data set of 32
// bicubic Bezier patches over 306 control points, z up. Patches list 16
// one-based control-point indices in rows of four: rim (1-4), upper body
// (5-8), lower body (9-12), handle (13-16), spout (17-20), lid knob (21-24),
// lid (25-28) and bottom (29-32).
#ifndef QUELMAR_TEAPOT_DATA_H_
#define QUELMAR_TEAPOT_DATA_H_

const int TEAPOT_PATCH_COUNT = 32;
const int TEAPOT_VERTEX_COUNT = 306;

extern const unsigned int teapot_patches[TEAPOT_PATCH_COUNT][16];
extern const float teapot_vertices[TEAPOT_VERTEX_COUNT][3];

#endif  // QUELMAR_TEAPOT_DATA_H_
