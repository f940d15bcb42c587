/*
 * Turns the text of a shader part into a ShaderPartSource. parse_shader_part resets the output,
 * gives iChannel0 the spectrum and runs Parser::scan over every line: comment-only lines go to
 * directive, and "uniform" lines go to uniform. Together these fill in blend, channels and params,
 * and they mark which engine uniforms and channels the file declares itself. Next, defines_main
 * and calls_or_defines choose the form. The fragment is then built from the version line, the
 * declarations the file lacks, a #line, the body and, for mainImage files, an added main. Parser
 * keeps a reference to the file name, so it lives only inside one parse_shader_part call.
 */
#include "shader_part_source.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "quelmar/texman.h"

namespace {

// Used only when no #version line comes before the first line of code.
const char *const default_version = "#version 330 compatibility";

// The uniforms the engine feeds, as declared when the file does not
// declare them itself. The iChannels are declared apart: a cube map
// changes their type.
struct Builtin {
	const char *name;
	const char *declaration;
};
// declared_builtin is indexed in step with this array, and declarations emits the missing ones in
// this order.
const Builtin builtins[] = {
	{"iResolution", "uniform vec3 iResolution;"},
	{"iTime", "uniform float iTime;"},
	{"iTimeDelta", "uniform float iTimeDelta;"},
	{"iFrame", "uniform int iFrame;"},
	{"iMouse", "uniform vec4 iMouse;"},
	{"iChannelResolution", "uniform vec3 iChannelResolution[4];"},
	{"vShowTime", "uniform float vShowTime;"},
	{"vBeat", "uniform float vBeat;"},
	{"vBar", "uniform float vBar;"},
};
const char *const channel_names[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};

// The casts to unsigned char keep isspace defined for bytes above 127. For example, "  a b \n"
// gives "a b", and a string of blanks only gives "".
std::string trim(const std::string &s)
{
	size_t a = 0, b = s.size();
	while(a < b && isspace((unsigned char)s[a])) a++;
	while(b > a && isspace((unsigned char)s[b - 1])) b--;
	return s.substr(a, b - a);
}

// A C-style identifier: "blend" and "_x1" pass, while "2d", "my-word" and "" do not.
bool is_identifier(const std::string &s)
{
	if(s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
	for(char c : s) {
		if(!(isalnum((unsigned char)c) || c == '_')) return false;
	}
	return true;
}

// Whether word occurs in text as a whole word followed (after blanks) by '('.
bool calls_or_defines(const std::string &text, const char *word)
{
	size_t len = strlen(word);
	// The search resumes one character on, so every occurrence is tried. The text is searched as
	// it stands, comments included.
	for(size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
		// Rejects a match that continues a longer word before it, such as "xmainImage".
		if(at > 0 && (isalnum((unsigned char)text[at - 1]) || text[at - 1] == '_')) continue;
		size_t i = at + len;
		// Rejects a match that continues after it, such as "mainImage2". Blanks are allowed before
		// the '(', so "mainImage (" counts.
		if(i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '_')) continue;
		while(i < text.size() && isspace((unsigned char)text[i])) i++;
		if(i < text.size() && text[i] == '(') return true;
	}
	return false;
}

// "void main(" as a definition, not any call of a function named main.
bool defines_main(const std::string &text)
{
	// Needs "void", at least one blank, then "main" and '('. For example, "void main (" matches,
	// while "void mainImage(" fails because 'I' follows "main", and "voidmain(" fails the blank
	// test.
	for(size_t at = text.find("void"); at != std::string::npos; at = text.find("void", at + 1)) {
		if(at > 0 && (isalnum((unsigned char)text[at - 1]) || text[at - 1] == '_')) continue;
		size_t i = at + 4;
		if(i >= text.size() || !isspace((unsigned char)text[i])) continue;
		while(i < text.size() && isspace((unsigned char)text[i])) i++;
		if(text.compare(i, 4, "main") != 0) continue;
		i += 4;
		while(i < text.size() && isspace((unsigned char)text[i])) i++;
		if(i < text.size() && text[i] == '(') return true;
	}
	return false;
}

// Up to n numbers separated by commas or blanks at the start of text; the
// count read.
int read_numbers(const std::string &text, float *out, int n)
{
	const char *p = text.c_str();
	int count = 0;
	while(count < n) {
		while(*p == ' ' || *p == '\t' || *p == ',') p++;
		if(!*p) break;
		char *end;
		float v = strtof(p, &end);
		if(end == p) break;
		out[count++] = v;
		p = end;
	}
	return count;
}

// Collects what scan finds into *out. The declared_* flags record which engine uniforms the file
// declares itself, so declarations leaves those out.
struct Parser {
	const std::string &file;
	ShaderPartSource *out;
	std::string *why;
	bool declared_builtin[sizeof builtins / sizeof *builtins] = {};
	bool declared_channel[4] = {};

	// A line of 0 drops the number, for problems that concern the whole file. The result is always
	// false, so callers can return it directly.
	bool fail(int line, const std::string &problem)
	{
		*why = line > 0 ? file + ":" + std::to_string(line) + ": " + problem : file + ": " + problem;
		return false;
	}

	// "// word: value" lines. Other comments are left alone.
	bool directive(const std::string &comment, int line)
	{
		size_t colon = comment.find(':');
		if(colon == std::string::npos) return true;
		std::string word = comment.substr(0, colon);
		// A text before the colon that is not one identifier, as in "e.g. foo: bar", makes the
		// line a plain comment.
		if(!is_identifier(word)) return true;
		std::string value = trim(comment.substr(colon + 1));
		int channel = -1;
		for(int i = 0; i < 4; i++) {
			if(word == channel_names[i]) channel = i;
		}
		// The channel names are tested before the lower-case rule, since they contain capitals.
		if(channel >= 0) return channel_directive(channel, value, line);
		bool lower = true;
		for(char c : word) lower = lower && islower((unsigned char)c);
		// A word with any capital letter is a plain comment, except for iChannel-like words, so
		// "iChannel4: x" is refused.
		if(!lower) {
			if(word.compare(0, 8, "iChannel") == 0) {
				return fail(line, "directive " + word + " is not understood (channels are iChannel0 to iChannel3)");
			}
			return true;
		}
		// A comment that reads as a sentence ("note: see below") is not one.
		if(word != "blend" && (value.empty() || value.find_first_of(" \t") != std::string::npos)) return true;
		// blend is never taken for a sentence, so "blend: add more" is refused rather than
		// ignored.
		if(word == "blend") {
			if(value == "add") {
				out->blend = SHADER_BLEND_ADD;
			} else if(value == "alpha") {
				out->blend = SHADER_BLEND_ALPHA;
			} else if(value == "none") {
				out->blend = SHADER_BLEND_NONE;
			} else {
				return fail(line, "blend \"" + value + "\" is not understood (add, alpha or none)");
			}
			return true;
		}
		return fail(line, "directive \"" + word + ":\" is not understood (blend, iChannel0 to iChannel3)");
	}

	// The channel is reset first, so a later directive for the same channel wholly replaces an
	// earlier one, and also the default spectrum on iChannel0.
	bool channel_directive(int channel, const std::string &value, int line)
	{
		ShaderChannel &c = out->channels[channel];
		c = ShaderChannel();
		c.line = line;
		if(value == "spectrum") {
			c.kind = CHANNEL_SPECTRUM;
		} else if(value == "previous") {
			c.kind = CHANNEL_PREVIOUS;
		} else if(value.size() == 2 && value[0] == 't' && isdigit((unsigned char)value[1])) {
			if(value[1] > '3') return fail(line, "render target " + value + " does not exist (t0 to t3)");
			c.kind = CHANNEL_TARGET;
			c.target = value[1] - '0';
		} else if(value.empty() || value.find_first_of(" \t") != std::string::npos) {
			return fail(line, std::string(channel_names[channel]) + " \"" + value +
					"\" is not understood (spectrum, previous, t0 to t3, or a file)");
		} else {
			c.kind = CHANNEL_FILE;
			c.file = value;
			// cube decides whether declarations gives this channel a samplerCube.
			c.cube = is_cubemap(value.c_str());
		}
		return true;
	}

	// The first word after any precision qualifiers is the type, and the rest of the text is the
	// name. So "vec2 a, b" gives the name "a, b" and is refused.
	bool uniform(const std::string &decl, const std::string &comment, int line)
	{
		// decl: what lies between "uniform" and ';'.
		std::istringstream words(decl);
		std::string type, name, extra;
		words >> type;
		while(type == "highp" || type == "mediump" || type == "lowp") words >> type;
		std::getline(words, name);
		name = trim(name);
		for(size_t i = 0; i < sizeof builtins / sizeof *builtins; i++) {
			// An engine uniform matches on its name, or on its name followed by '['. Thus
			// "iChannelResolution[4]" counts, and "iTimeDelta" fails the "iTime" entry on 'D' and
			// matches its own entry later.
			if(name.compare(0, strlen(builtins[i].name), builtins[i].name) == 0 &&
					(name.size() == strlen(builtins[i].name) || name[strlen(builtins[i].name)] == '[')) {
				declared_builtin[i] = true;
				return true;
			}
		}
		for(int i = 0; i < 4; i++) {
			// A channel the file declares itself keeps the file's sampler type; declarations skips
			// it.
			if(name == channel_names[i]) {
				declared_channel[i] = true;
				return true;
			}
		}
		if(!is_identifier(name)) {
			return fail(line, "uniform \"" + trim(decl) + "\" is not supported (one float, vec2, vec3 or vec4 a line)");
		}
		// Any other type, a sampler included, gives 0 and is refused.
		int components = type == "float" ? 1 : type == "vec2" ? 2 : type == "vec3" ? 3 : type == "vec4" ? 4 : 0;
		if(!components) {
			return fail(line, "uniform " + name + ": type " + type + " is not supported (float, vec2, vec3, vec4)");
		}
		ShaderParam p;
		p.name = name;
		p.components = components;
		// The trailing comment fills the leading defaults; components it does not give stay at
		// ShaderParam's zeros.
		read_numbers(comment, p.defaults, components);
		p.tracks = param_track_names(name, components);
		out->params.push_back(p);
		return true;
	}

	// Every line, outside block comments, for directives and uniforms.
	bool scan(const std::string &text)
	{
		// Lines are counted from 1, so the numbers in messages match the file's own lines.
		std::istringstream lines(text);
		std::string raw;
		bool in_block = false;
		for(int line = 1; std::getline(lines, raw); line++) {
			std::string s = raw;
			// Once a block comment closes, the rest of the line is scanned as if it were a new
			// line.
			if(in_block) {
				size_t end = s.find("*/");
				if(end == std::string::npos) continue;
				s = s.substr(end + 2);
				in_block = false;
			}
			size_t open = s.find("/*");
			size_t slashes = s.find("//");
			if(open != std::string::npos && (slashes == std::string::npos || open < slashes)) {
				size_t end = s.find("*/", open + 2);
				if(end == std::string::npos) {
					in_block = true;
					s = s.substr(0, open);
				}
			}
			std::string code = trim(slashes == std::string::npos ? s : s.substr(0, slashes));
			std::string comment = slashes == std::string::npos ? "" : trim(s.substr(slashes + 2));
			// Only a line that holds nothing but a comment can be a directive. A comment after
			// code serves only as a uniform's defaults.
			if(code.empty() && slashes != std::string::npos) {
				if(!directive(comment, line)) return false;
				continue;
			}
			// "uniform" must be followed by a blank, so "uniformly" is not taken.
			if(code.compare(0, 8, "uniform ") == 0 || code.compare(0, 8, "uniform\t") == 0) {
				size_t semi = code.find(';');
				// Only blanks may follow the ';', so "uniform float a; uniform float b;" is
				// refused.
				if(semi == std::string::npos || trim(code.substr(semi + 1)) != "") {
					return fail(line, "uniform \"" + code + "\" is not supported (one uniform a line, ending in ';')");
				}
				if(!uniform(code.substr(8, semi - 8), comment, line)) return false;
			}
		}
		return true;
	}

	// The engine uniforms the file did not declare come first, then a sampler for each undeclared
	// channel. Only a file channel with a cube-map description gets samplerCube; all others,
	// unused ones included, get sampler2D.
	std::string declarations() const
	{
		std::string d;
		for(size_t i = 0; i < sizeof builtins / sizeof *builtins; i++) {
			if(!declared_builtin[i]) d += std::string(builtins[i].declaration) + "\n";
		}
		for(int i = 0; i < 4; i++) {
			if(declared_channel[i]) continue;
			const ShaderChannel &c = out->channels[i];
			d += std::string("uniform ") + (c.kind == CHANNEL_FILE && c.cube ? "samplerCube " : "sampler2D ") +
				channel_names[i] + ";\n";
		}
		// Always declared; the added main subtracts it from gl_FragCoord.
		d += "uniform vec2 vendra_origin;\n";
		return d;
	}
};

// The leading newline keeps this main off the body's last line when the file does not end in a
// newline.
const char *const main_image_main =
	"\nvoid main()\n"
	"{\n"
	"\tvec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
	"\tmainImage(color, gl_FragCoord.xy - vendra_origin);\n"
	"\tgl_FragColor = color;\n"
	"}\n";

}  // namespace

bool ShaderPartSource::uses_previous() const
{
	for(const ShaderChannel &c : channels) {
		if(c.kind == CHANNEL_PREVIOUS) return true;
	}
	return false;
}

// Parameters in file order, each one's components in order: for "at" (vec2) then "speed", this
// gives at.x, at.y, speed.
std::vector<std::string> ShaderPartSource::track_names() const
{
	std::vector<std::string> names;
	for(const ShaderParam &p : params) names.insert(names.end(), p.tracks.begin(), p.tracks.end());
	return names;
}

// The test is a prefix test, so "colorBg" with 2 components gives colorBg.r and colorBg.g, and
// "tint" with 3 gives tint.x, tint.y, tint.z. Components above 4 would run past the four letters.
std::vector<std::string> param_track_names(const std::string &name, int components)
{
	if(components <= 1) return {name};
	const char *letters = name.compare(0, 5, "color") == 0 ? "rgba" : "xyzw";
	std::vector<std::string> names;
	for(int i = 0; i < components; i++) names.push_back(name + "." + letters[i]);
	return names;
}

// Only '/' separates folders, and the test is case-sensitive. For example, "a/b.glsl" gives "b",
// while ".glsl" and "x.GLSL" give "".
std::string shader_part_name(const std::string &path)
{
	size_t slash = path.rfind('/');
	std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
	const std::string ext = ".glsl";
	if(base.size() <= ext.size() || base.compare(base.size() - ext.size(), ext.size(), ext) != 0) return "";
	return base.substr(0, base.size() - ext.size());
}

bool parse_shader_part(const std::string &file, const std::string &text, ShaderPartSource *out,
		std::string *why)
{
	*out = ShaderPartSource();
	out->file = file;
	// Set before the scan, so an iChannel0 directive can replace it.
	out->channels[0].kind = CHANNEL_SPECTRUM;
	Parser parser{file, out, why};
	if(!parser.scan(text)) return false;

	// A file that defines main is form 2 even when it also has a mainImage.
	bool own_main = defines_main(text);
	out->main_image = !own_main && calls_or_defines(text, "mainImage");
	if(!own_main && !out->main_image) {
		return parser.fail(0, "neither mainImage(out vec4 fragColor, in vec2 fragCoord) nor main() is defined");
	}

	// The file's own #version line stays first; the declarations follow it
	// and a #line puts the compiler back on the file's numbering.
	std::string version = default_version;
	std::string body = text;
	int next_line = 1;
	size_t at = 0;
	int line = 1;
	// Looks for #version among the leading lines that are blank or "//" comments. Any other line,
	// a block comment included, ends the search.
	while(at < text.size()) {
		size_t end = text.find('\n', at);
		if(end == std::string::npos) end = text.size();
		std::string t = trim(text.substr(at, end - at));
		if(t.compare(0, 8, "#version") == 0) {
			version = t;
			// std::min covers a #version on the last line with no newline after it. The lines
			// dropped before it are made up for by next_line.
			body = text.substr(std::min(end + 1, text.size()));
			next_line = line + 1;
			// Lines before it can only be blank or comments.
			break;
		}
		if(!t.empty() && t.compare(0, 2, "//") != 0) break;
		at = end + 1;
		line++;
	}
	out->fragment = version + "\n" + parser.declarations() + "#line " + std::to_string(next_line) + "\n" +
		body;
	if(out->main_image) out->fragment += main_image_main;
	return true;
}
