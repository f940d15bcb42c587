// The text of a shader part ("parts/NAME.glsl") read into what the part
// needs: its form, its directives, its own parameters and the fragment
// shader to compile. No OpenGL here, so the show's tools and tests read
// shader parts without a context.
//
// A file is either
//   1. a mainImage(out vec4 fragColor, in vec2 fragCoord) function, to
//      which the declarations and a main are added, or
//   2. a shader with its own main, to which the declarations are added.
// The declarations are the uniforms iResolution, iTime, iTimeDelta,
// iFrame, iMouse, iChannel0 to iChannel3, iChannelResolution, vShowTime,
// vBeat and vBar; one the file declares itself is left to it. Without a
// #version line the shader is compiled as "#version 330 compatibility";
// the file's own #version stays. Compiler messages keep the file's lines.
//
// Directives are comment lines "// word: value" whose word is lower case
// and whose value is one word (a longer value makes it a plain comment,
// "// note: see below"), or iChannel0 to iChannel3; one not understood is
// refused:
//   // blend: add | alpha | none        (none when not given)
//   // iChannelN: spectrum | previous | t0..t3 | FILE
// FILE is an image or a cube-map description ("CUBE" file) under the show
// directory. iChannel0 holds the music's spectrum unless given otherwise.
//
// Every other "uniform float NAME;" (or vec2, vec3, vec4) is a parameter:
// the sync tracks "PART:NAME" (one per component: NAME.x, NAME.y, ... or
// NAME.r, NAME.g, ... for names starting with "color"), with defaults from
// a trailing comment of numbers ("uniform vec2 at; // 0.5, 0.5"), else 0.
#ifndef SHADER_PART_SOURCE_H_
#define SHADER_PART_SOURCE_H_

#include <string>
#include <vector>

enum ShaderPartBlend {
	SHADER_BLEND_NONE,   // replaces what is under it
	SHADER_BLEND_ADD,    // adds its colour times its alpha
	SHADER_BLEND_ALPHA   // lays itself over by its alpha
};

enum ShaderChannelKind {
	CHANNEL_SPECTRUM,  // the music's spectrum, 512 x 2
	CHANNEL_PREVIOUS,  // what this part drew the frame before
	CHANNEL_TARGET,    // one of the render targets t0 to t3
	CHANNEL_FILE,      // an image or a cube map
	CHANNEL_NONE
};

struct ShaderChannel {
	ShaderChannelKind kind = CHANNEL_NONE;
	int target = 0;    // with CHANNEL_TARGET
	std::string file;  // with CHANNEL_FILE
	bool cube = false; // with CHANNEL_FILE: a cube-map description
	int line = 0;      // the directive's line, 0 when not given
};

struct ShaderParam {
	std::string name;        // the uniform's name
	int components = 1;      // 1 for float, 2 to 4 for vec2 to vec4
	float defaults[4] = {0, 0, 0, 0};
	// The tracks' names after "PART:", one per component.
	std::vector<std::string> tracks;
};

struct ShaderPartSource {
	std::string file;                 // as given, for messages
	bool main_image = false;          // form 1
	ShaderPartBlend blend = SHADER_BLEND_NONE;
	ShaderChannel channels[4];
	std::vector<ShaderParam> params;
	std::string fragment;             // the whole fragment shader

	bool uses_previous() const;
	// Every parameter track's name after "PART:", in the file's order.
	std::vector<std::string> track_names() const;
};

// Reads the text of file. False with *why as "FILE:LINE: problem" (or
// "FILE: problem" where no line is to blame) for a file with neither
// mainImage nor main, a directive that is not understood, or a uniform of
// a type that is not supported. Channel files are not checked here.
bool parse_shader_part(const std::string &file, const std::string &text, ShaderPartSource *out,
		std::string *why);

// A part's name from its file name: "parts/glow.glsl" gives "glow"; "" for
// a file that does not end in ".glsl" or has no name before it.
std::string shader_part_name(const std::string &path);

// The sync-track suffixes of a parameter: "speed", or "at.x", "at.y", or
// "color.r", "color.g", "color.b".
std::vector<std::string> param_track_names(const std::string &name, int components);

#endif  // SHADER_PART_SOURCE_H_
