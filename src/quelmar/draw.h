// Drawing: vertex arrays from client memory or buffer objects, camera-facing
// strips for thick lines and points, screen-space rectangles, buffer clears
// and presenting the frame.
//
// Lines and points place their quad by changing the world matrix and leave
// it changed: callers set the world matrix again before drawing anything
// else. Drawing reports nothing, except for index arrays that name vertices
// that do not exist, which are refused with an error.
//
// All functions need the GL context current and run on the main thread.
#ifndef QUELMAR_DRAW_H_
#define QUELMAR_DRAW_H_

#include "gfx/color.h"
#include "math/vector.h"
#include "quelmar/geom_types.h"
#include "quelmar/geometry_array.h"

class Texture;

// Draws every vertex as the current primitive type (set_primitive_type),
// with the current transforms. A static array whose buffer object is stale
// is uploaded first.
void draw(const GeometryArray<Vertex> &verts);
// The same through an index array (always read from client memory). Draws
// nothing, after logging, when an index names a vertex past the end.
void draw(const GeometryArray<Vertex> &verts, const GeometryArray<unsigned int> &indices);
// The same through only the first index_count indices (all of them when
// there are fewer).
void draw(const GeometryArray<Vertex> &verts, const GeometryArray<unsigned int> &indices,
		unsigned long index_count);

// A camera-facing strip from start to end, start_width half-wide at start
// and end_width at end (a negative end_width repeats start_width),
// coloured col, with u from each end's first coordinate set and v running
// 0 to 1 across. Draws nothing for a zero-length line.
void draw_line(const Vertex &start, const Vertex &end, float start_width,
		float end_width, const Color &col);

// Lines between ends 0 and 1, 2 and 3, and so on (an odd last end is
// ignored), each drawn as draw_line draws it with width at both ends, but
// all in one draw call. The ends are in world space: the world matrix is
// set to the identity and left so. Zero-length lines are skipped.
void draw_lines(const Vertex *ends, int count, float width, const Color &col);
// A chain of lines through count points, from each point to the next,
// drawn as draw_lines draws them, in one draw call. u gives each point's
// texture coordinate u, shared by the two lines that meet there; with a
// null u every line runs from 0 to 1.
void draw_line_chain(const Vector3 *points, int count, const float *u, float width,
		const Color &col);

// A camera-facing square of half-edge size at v, in v's colour, with
// texture coordinates 0 to 1.
void draw_point(const Vertex &v, float size);

// Sends one quad from start to end at depth -0.5 in colour col, with the
// texture shown upright, under whatever matrices are current. For code that
// sets up its own screen projection.
void emit_scr_quad(const Vector2 &start, const Vector2 &end, const Color &col);

// A rectangle in normalised screen coordinates, (0, 0) the top left and
// (1, 1) the bottom right of the viewport, whatever the projection. With
// reset_xform the model-view matrix is ignored too. A bound texture shows
// upright; depth testing, blending and texturing stay as the caller set
// them.
void draw_scr_quad(const Vector2 &start, const Vector2 &end,
		const Color &col = Color(1.0f, 1.0f, 1.0f, 1.0f), bool reset_xform = true);

void clear(const Color &col);
void clear_zbuffer(float z);
void clear_stencil(unsigned char s);
void clear_zbuffer_stencil(float z, unsigned char s);

// Finishes the frame and shows it.
void flip();

// Copies the lower-left corner of the frame buffer into level 0 of the 2D
// texture tex: the window's size when full_screen is set (limited to the
// texture), else the texture's size. Nothing for a null tex.
void copy_texture(Texture *tex, bool full_screen = false);

#endif  // QUELMAR_DRAW_H_
