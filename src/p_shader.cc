/*
 * Runs a part from one fragment shader file. build_shader_part_program reads the file, parses it,
 * loads the channels' image files, then compiles and links the program; load and reload hand the
 * result to set_program, which also rebuilds the part's tracks. Each draw_part sets the uniforms
 * (resolution, times, beat, parameters), binds the four channels, draws one overlay over the frame
 * with the file's blending, unbinds, and with feedback copies the frame for the next one. The beat
 * grid, the music path and the spectrum texture are file-wide and shared by every shader part.
 */
#include "p_shader.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <utility>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/file_use.h"
#include "common/log.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "music_spectrum.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"
#include "sync/show_tracks.h"

// Owns prog, which its destructor deletes; the channel textures in files come from get_texture and
// are not deleted here.
struct ShaderPartProgram {
	ShaderPartSource source;
	GfxProg *prog = 0;
	Texture *files[4] = {0, 0, 0, 0};  // the channels' images and cube maps

	~ShaderPartProgram() { delete prog; }
};

namespace {

ShaderPartBeat beat;
std::string music_path;

// The spectrum is one texture for every shader part, filled once for each
// show time a frame is drawn at.
struct Spectrum {
	MusicSpectrum music;
	bool tried = false;
	unsigned int tex = 0;
	double filled_ms = -1;
};
Spectrum *spectrum;

// Opens the music at most once per path set, makes a spectrum_width by 2 single-channel float
// texture on first call, and uploads only when ms differs from the last upload. Two parts drawn at
// show time 1234 ms therefore share one upload.
unsigned int spectrum_texture(double ms)
{
	if(!spectrum) spectrum = new Spectrum;
	Spectrum &s = *spectrum;
	// Set before the attempt, so an empty path or a failed open is not retried until
	// set_shader_part_music is called again.
	if(!s.tried) {
		s.tried = true;
		if(!music_path.empty()) s.music.open(music_path);
	}
	if(!s.tex) {
		glGenTextures(1, &s.tex);
		glBindTexture(GL_TEXTURE_2D, s.tex);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, spectrum_width, 2, 0, GL_RED, GL_FLOAT, 0);
		// A new texture holds no data yet, so the next step must fill it whatever ms is.
		s.filled_ms = -1;
	}
	if(s.filled_ms != ms) {
		// Both rows of the texture, filled in one call.
		float values[2 * spectrum_width];
		s.music.at(ms, values);
		glBindTexture(GL_TEXTURE_2D, s.tex);
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, spectrum_width, 2, GL_RED, GL_FLOAT, values);
		s.filled_ms = ms;
	}
	return s.tex;
}

// Notes the use of the file before opening it, so a file that cannot be opened is noted too;
// returns false only when fopen fails.
bool read_whole(const std::string &path, std::string *text)
{
	note_file_use(path.c_str());
	FILE *fp = fopen(path.c_str(), "rb");
	if(!fp) return false;
	char buf[4096];
	size_t n;
	text->clear();
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text->append(buf, n);
	fclose(fp);
	return true;
}

// Leaves the given unit active; draw_part switches back to unit 0 after binding.
void bind_raw(int unit, unsigned int target, unsigned int tex)
{
	glext::glActiveTexture(GL_TEXTURE0 + unit);
	glBindTexture(target, tex);
}

}  // namespace

void set_shader_part_beat(const ShaderPartBeat &b)
{
	beat = b;
}

void set_shader_part_music(const char *path)
{
	music_path = path ? path : "";
	// Only the next spectrum_texture call opens the new path; the texture itself is kept.
	if(spectrum) spectrum->tried = false;
}

// Steps run in order (read, parse, channel files, compile, link), and the first failure returns
// null after its error; the unique_ptr then deletes the half-built program and its GfxProg.
std::unique_ptr<ShaderPartProgram> build_shader_part_program(const std::string &path)
{
	std::string text;
	if(!read_whole(path, &text)) {
		error("%s: cannot be read", path.c_str());
		return 0;
	}
	std::unique_ptr<ShaderPartProgram> p(new ShaderPartProgram);
	std::string why;
	if(!parse_shader_part(path, text, &p->source, &why)) {
		error("%s", why.c_str());
		return 0;
	}
	for(int i = 0; i < 4; i++) {
		const ShaderChannel &c = p->source.channels[i];
		if(c.kind != CHANNEL_FILE) continue;
		p->files[i] = get_texture(c.file.c_str());
		if(!p->files[i]) {
			error("%s:%d: iChannel%d: %s cannot be read", path.c_str(), c.line, i, c.file.c_str());
			return 0;
		}
	}
	unsigned int sdr = add_shader_string(p->source.fragment.c_str(), SHADER_KIND_PIXEL, path.c_str());
	if(!sdr) return 0;  // the compiler's message names the file and the line
	// Fragment shader only: no vertex shader is given.
	p->prog = new GfxProg(0, sdr);
	p->prog->link();
	if(!p->prog->is_linked()) {
		error("%s: the shader does not link", path.c_str());
		return 0;
	}
	return p;
}

ShaderPart *ShaderPart::load(const std::string &name, const std::string &path)
{
	std::unique_ptr<ShaderPartProgram> prog = build_shader_part_program(path);
	if(!prog) return 0;
	ShaderPart *part = new ShaderPart(name, path);
	part->set_program(std::move(prog));
	return part;
}

ShaderPart::ShaderPart(const std::string &name, const std::string &path)
	: dsys::Part(name.c_str()), path_(path)
{
}

ShaderPart::~ShaderPart()
{
	// The two textures are generated together, so previous_[0] being set means both exist.
	if(previous_[0]) glDeleteTextures(2, previous_);
}

const ShaderPartSource &ShaderPart::source() const
{
	return prog_->source;
}

// The new parameter names are offered before the tracks are rebuilt, so the new PartTracks sees
// them; the old PartTracks is deleted on reset.
void ShaderPart::set_program(std::unique_ptr<ShaderPartProgram> prog)
{
	prog_ = std::move(prog);
	std::vector<std::string> names = prog_->source.track_names();
	offer_part_tracks(get_name(), names);
	tracks_.reset(new PartTracks(this, part_track_values(get_name()), false));
}

bool ShaderPart::reload()
{
	std::unique_ptr<ShaderPartProgram> prog = build_shader_part_program(path_);
	// On failure prog_ and the tracks are left as they were.
	if(!prog) {
		// Told after the problem itself, which stays the last one for the
		// director's notice.
		info("%s: part %s keeps the previous version", path_.c_str(), get_name());
		return false;
	}
	set_program(std::move(prog));
	info("%s: part %s built again", path_.c_str(), get_name());
	return true;
}

void ShaderPart::start()
{
	dsys::Part::start();
	// A restarted part begins again at iFrame 0 with iTimeDelta 0.
	drawn_ = false;
	frames_ = 0;
	last_time_ = 0;
	last_dt_ = 0.0f;
}

// Recreates both textures when none exist or the viewport size changed, then copies the viewport
// into previous_[1]; the next new frame's swap makes it previous_[0], which the channel reads.
// Recreated textures start without contents.
void ShaderPart::keep_previous(const int *vp)
{
	if(!previous_[0] || previous_w_ != vp[2] || previous_h_ != vp[3]) {
		if(!previous_[0]) glGenTextures(2, previous_);
		for(unsigned int tex : previous_) {
			glBindTexture(GL_TEXTURE_2D, tex);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, vp[2], vp[3], 0, GL_RGBA, GL_UNSIGNED_BYTE, 0);
		}
		previous_w_ = vp[2];
		previous_h_ = vp[3];
	}
	glBindTexture(GL_TEXTURE_2D, previous_[1]);
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, vp[0], vp[1], vp[2], vp[3]);
	glBindTexture(GL_TEXTURE_2D, 0);
}

void ShaderPart::draw_part()
{
	const ShaderPartSource &src = prog_->source;
	GfxProg *prog = prog_->prog;
	int vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	unsigned long show_ms = dsys::get_demo_time();

	// The min keeps a backward jump from wrapping: last 2000 and time 2033 give 0.033 s, a seek to
	// 1500 gives 1500 - 1500 = 0.
	if(drawn_ && time != last_time_) {
		frames_++;
		last_dt_ = (float)(time - std::min(last_time_, time)) * 0.001f;
		std::swap(previous_[0], previous_[1]);
	}
	float dt = last_dt_;
	prog->set_parameter("iResolution", Vector3((float)vp[2], (float)vp[3], 1.0f));
	prog->set_parameter("vendra_origin", Vector2((float)vp[0], (float)vp[1]));
	prog->set_parameter("iTime", (float)time * 0.001f);
	prog->set_parameter("iTimeDelta", dt);
	prog->set_parameter("iFrame", (int)frames_);
	prog->set_parameter("iMouse", Vector4(0, 0, 0, 0));
	prog->set_parameter("vShowTime", (float)show_ms * 0.001f);
	// show_ms 2500, first_beat_ms 500 and beat_ms 500 give vBeat 4; with 4 beats per bar, vBar is
	// 1. A zero or negative beat_ms gives 0, and the max keeps vBar from dividing by zero.
	double beats = beat.beat_ms > 0 ? (show_ms - beat.first_beat_ms) / beat.beat_ms : 0.0;
	prog->set_parameter("vBeat", (float)beats);
	prog->set_parameter("vBar", (float)(beats / std::max(beat.beats_per_bar, 1)));

	// Each component comes from its own track with its default; unused components stay 0, and any
	// count other than 1 to 3 is sent as a Vector4.
	for(const ShaderParam &p : src.params) {
		float v[4] = {0, 0, 0, 0};
		for(int i = 0; i < p.components; i++) {
			v[i] = tracks_->value(p.tracks[i].c_str(), p.defaults[i]);
		}
		switch(p.components) {
		case 1: prog->set_parameter(p.name.c_str(), v[0]); break;
		case 2: prog->set_parameter(p.name.c_str(), Vector2(v[0], v[1])); break;
		case 3: prog->set_parameter(p.name.c_str(), Vector3(v[0], v[1], v[2])); break;
		default: prog->set_parameter(p.name.c_str(), Vector4(v[0], v[1], v[2], v[3])); break;
		}
	}

	// The channels on units 0 to 3.
	unsigned int bound[4] = {GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D};
	for(int i = 0; i < 4; i++) {
		const ShaderChannel &c = src.channels[i];
		char name[32];
		snprintf(name, sizeof name, "iChannel%d", i);
		// A channel the shader does not read costs nothing (no spectrum).
		if(!prog->set_parameter(name, i)) continue;
		unsigned int target = GL_TEXTURE_2D, tex = 0;
		Vector3 size(0, 0, 0);
		switch(c.kind) {
		case CHANNEL_SPECTRUM:
			tex = spectrum_texture((double)show_ms);
			size = Vector3((float)spectrum_width, 2.0f, 1.0f);
			break;
		case CHANNEL_PREVIOUS:
			tex = previous_[0];
			size = Vector3((float)previous_w_, (float)previous_h_, 1.0f);
			break;
		case CHANNEL_TARGET:
			// A target channel whose texture is missing binds 0 and reports size 0.
			if(dsys::tex[c.target]) {
				tex = dsys::tex[c.target]->get_tex_id();
				size = Vector3((float)dsys::tex[c.target]->buffer.width,
						(float)dsys::tex[c.target]->buffer.height, 1.0f);
			}
			break;
		case CHANNEL_FILE:
			tex = prog_->files[i]->get_tex_id();
			// Cube maps bind to their own target, which bound records so the unbinding below uses
			// the same target.
			target = prog_->files[i]->get_type();
			size = Vector3((float)prog_->files[i]->buffer.width, (float)prog_->files[i]->buffer.height, 1.0f);
			break;
		case CHANNEL_NONE:
			break;
		}
		snprintf(name, sizeof name, "iChannelResolution[%d]", i);
		prog->set_parameter(name, size);
		bind_raw(i, target, tex);
		bound[i] = target;
	}
	glext::glActiveTexture(GL_TEXTURE0);

	switch(src.blend) {
	case SHADER_BLEND_ADD:
		set_alpha_blending(true);
		set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE);
		break;
	case SHADER_BLEND_ALPHA:
		set_alpha_blending(true);
		set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
		break;
	case SHADER_BLEND_NONE:
		set_alpha_blending(false);
		break;
	}
	// Covers the whole frame or target, from (0, 0) to (1, 1).
	dsys::overlay(0, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), prog, false);
	set_alpha_blending(false);

	// Counting down leaves unit 0 active at the end.
	for(int i = 3; i >= 0; i--) bind_raw(i, bound[i], 0);
	// Copied after the overlay, so the kept frame includes this pass.
	if(src.uses_previous()) keep_previous(vp);
	drawn_ = true;
	last_time_ = time;
}
