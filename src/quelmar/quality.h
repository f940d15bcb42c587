// How the show is drawn: "full", the picture as made, or "fast", cheaper
// ways to draw the same things and a cap on the pixels a frame draws, for
// renderers that draw in software on the processor. "auto" picks one of the
// two from the OpenGL renderer's name once the context is up.
#ifndef QUELMAR_QUALITY_H_
#define QUELMAR_QUALITY_H_

#include <string>

enum QualityLevel {
	QUALITY_AUTO,
	QUALITY_FULL,
	QUALITY_FAST
};

// "auto", "full" or "fast" (exactly); false for anything else.
bool parse_quality(const char *str, QualityLevel *level);
const char *quality_name(QualityLevel level);

// Whether the OpenGL renderer string names a software rasterizer: Mesa's
// llvmpipe, softpipe or swrast, or lavapipe (llvmpipe's Vulkan driver)
// under zink. A card's name never does, even where its driver was built
// with LLVM.
bool is_software_renderer(const char *renderer);

// The level to draw at: asked, unless it is auto, in which case fast for a
// software renderer and full otherwise. why gets the reason, for the log:
// from for a level asked for (where it came from: "quelmar.conf",
// "--quality"), the renderer's name for auto.
QualityLevel resolve_quality(QualityLevel asked, const char *from, const char *renderer,
		std::string *why);

// The level in force (full until a context resolves it).
QualityLevel get_quality();
void set_quality(QualityLevel level);
inline bool fast_quality() { return get_quality() == QUALITY_FAST; }

// At fast quality a frame draws at most this many pixels (1024x768's) and
// is scaled up to the window.
const long FAST_FRAME_PIXELS = 1024L * 768L;

#endif  // QUELMAR_QUALITY_H_
