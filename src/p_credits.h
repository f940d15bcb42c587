// The credits, closing the show: in front, the credits text rolls round a
// wide, slightly tilted open drum and pulses with a glow; behind it, 45
// line-art designs drift from right to left, each drawn stroke by stroke
// from its own start time, spinning slowly and fading out as they travel,
// with a blurred copy of the frame added over them so that they glow.
#ifndef P_CREDITS_H_
#define P_CREDITS_H_

#include <vector>

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"
#include "quelmar/trimesh.h"

class CreditsPart : public dsys::ScenePart {
public:
	// Loads "data/geom/designs.3ds" with the designs "des_sq", "des_sp" and
	// "des_fl", the images "data/img/credits.png" and
	// "data/img/credits_blur.png" and the programs "sdr/credtxt_v.glsl" /
	// "sdr/credtxt_p.glsl", "sdr/design_v.glsl" / "sdr/design_p.glsl" and
	// "sdr/design_v.glsl" / "sdr/gblur_p.glsl", and lays out the designs
	// from rand(). Anything missing ends the program after an error naming
	// it.
	CreditsPart();
	~CreditsPart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

const int CREDITS_DESIGNS = 45;
// The three design models, in the order their names are looked up.
const int CREDITS_DESIGN_MODELS = 3;

// Where one design instance is, a seconds after its start (a is negative
// before it).
struct DesignState {
	float completion;  // "compl": the share of every stroke drawn, 1 sixteen seconds on
	float x;           // 140 at the start, moving left 11.2 units a second
	float alpha;       // 0.6 + x / 140, unclamped: above 1 while the design enters
};
DesignState credits_design_state(float a);

// A design instance as drawn from rand() at construction.
struct DesignLayout {
	int model;    // 0 to 2
	Vector3 pos;  // (0, -80 to 80, 40 to 180)
	float start;  // 0 to 44.999 seconds, in whole milliseconds
	float spin;   // -0.25 to 0.25 radians a second about z
};
// Draws the numbers in the order model, start, depth, height, spin.
DesignLayout credits_design_layout();

// A design model with its triangles in the order of where along its
// stroke each begins (the least u of its corners, texture set 0), ties in
// the model's order, over the model's own vertices. A design drawn up to
// "compl" needs only a leading run of them: the program discards every
// fragment beyond compl.
struct DesignStrokeOrder {
	TriMesh mesh;
	std::vector<float> first_u;  // each triangle's least u, in the new order
};
DesignStrokeOrder credits_design_stroke_order(const TriMesh &mesh);
// How many leading triangles of a stroke-ordered design drawn up to compl
// can put a pixel on screen: those that begin at most a little past compl,
// since interpolation may round a fragment's u below its corners' least.
unsigned long credits_design_triangles(const std::vector<float> &first_u, float completion);

// The text program's "glow_param" at s seconds: |sin 5s| · |sin 5.4s|.
float credits_glow(float s);
// The text program's "t" at s seconds.
float credits_text_time(float s);

#endif  // P_CREDITS_H_
