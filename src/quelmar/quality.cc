/*
 * Parses, names and resolves the drawing quality level, and holds the level in force for the rest
 * of the program. resolve_quality turns an asked level into full or fast: when auto is asked, it
 * looks for a software rasterizer's name in the OpenGL renderer string. It also writes a reason
 * for the log. set_quality stores the outcome, and get_quality reads it back.
 */
#include "quelmar/quality.h"

#include <ctype.h>
#include <string.h>

namespace {

// Starts at full, and set_quality stores only full or fast, so get_quality never yields auto.
QualityLevel level_in_force = QUALITY_FULL;

std::string lower(const char *str)
{
	std::string out(str ? str : "");
	// The cast to unsigned char keeps tolower defined for bytes above 127, which a signed char
	// would pass as negative values.
	for(char &c : out) c = (char)tolower((unsigned char)c);
	return out;
}

}  // namespace

bool parse_quality(const char *str, QualityLevel *level)
{
	if(!str) return false;
	if(strcmp(str, "auto") == 0) {
		*level = QUALITY_AUTO;
	} else if(strcmp(str, "full") == 0) {
		*level = QUALITY_FULL;
	} else if(strcmp(str, "fast") == 0) {
		*level = QUALITY_FAST;
	} else {
		return false;
	}
	return true;
}

const char *quality_name(QualityLevel level)
{
	switch(level) {
	case QUALITY_FULL:
		return "full";
	case QUALITY_FAST:
		return "fast";
	default:
		return "auto";
	}
}

bool is_software_renderer(const char *renderer)
{
	// Mesa names its rasterizers in the renderer string; zink puts the
	// Vulkan device's name (lavapipe calls itself llvmpipe) in brackets.
	static const char *const software[] = {
		"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe",
	};
	// A null renderer lowers to an empty name that matches none of the entries, so an unknown
	// renderer counts as hardware and auto resolves to full.
	std::string name = lower(renderer);
	for(const char *s : software) {
		if(name.find(s) != std::string::npos) return true;
	}
	return false;
}

QualityLevel resolve_quality(QualityLevel asked, const char *from, const char *renderer,
		std::string *why)
{
	const char *shown = renderer && *renderer ? renderer : "(unknown)";
	if(asked != QUALITY_AUTO) {
		*why = from ? from : "asked for";
		return asked;
	}
	if(is_software_renderer(renderer)) {
		*why = std::string("auto: the OpenGL renderer \"") + shown + "\" draws in software";
		return QUALITY_FAST;
	}
	*why = std::string("auto: the OpenGL renderer \"") + shown + "\" is not a software rasterizer";
	return QUALITY_FULL;
}

QualityLevel get_quality()
{
	return level_in_force;
}

void set_quality(QualityLevel level)
{
	// Auto, or any other value, is stored as full.
	level_in_force = level == QUALITY_FAST ? QUALITY_FAST : QUALITY_FULL;
}
