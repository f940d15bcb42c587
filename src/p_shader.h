// A part made from one fragment shader file ("parts/NAME.glsl", read by
// shader_part_source.h): one pass over the whole frame (or its target),
// fed the part's and the show's time, the music's beat and spectrum, its
// channels and its own parameters, which are the sync tracks "PART:NAME".
#ifndef P_SHADER_H_
#define P_SHADER_H_

#include <memory>
#include <string>

#include "dsys/part.h"
#include "shader_part_source.h"
#include "sync/part_tracks.h"

class GfxProg;
class Texture;

// The music's grid, for vBeat and vBar: beats since the show's start
// counted from first_beat_ms.
struct ShaderPartBeat {
	double first_beat_ms = 0;
	double beat_ms = 500;
	int beats_per_bar = 4;
};
void set_shader_part_beat(const ShaderPartBeat &beat);
// The music file whose spectrum the parts see; opened on first use.
void set_shader_part_music(const char *path);

// The program and the textures one version of a shader file needs.
struct ShaderPartProgram;

class ShaderPart : public dsys::Part {
public:
	// Reads, checks and compiles the file. Null after an error naming the
	// file (and the line) when it does not read, parse or compile, or a
	// channel's file is missing.
	static ShaderPart *load(const std::string &name, const std::string &path);
	~ShaderPart() override;

	// Takes up the file again; on failure the previous version runs on and
	// the error names the file. Its tracks follow the new parameters.
	bool reload();

	void start() override;
	const std::string &path() const { return path_; }
	const ShaderPartSource &source() const;

protected:
	void draw_part() override;

private:
	ShaderPart(const std::string &name, const std::string &path);

	std::string path_;
	std::unique_ptr<ShaderPartProgram> prog_;
	std::unique_ptr<PartTracks> tracks_;
	std::vector<const char *> track_values_;
	// A frame drawn again at the same time (paused, after a reload) is the
	// same frame: it counts once and sees the same previous frame.
	bool drawn_ = false;            // a frame was drawn since the start
	unsigned long frames_ = 0;      // frames of other times before this one
	unsigned long last_time_ = 0;   // local time of the last frame
	float last_dt_ = 0.0f;          // its iTimeDelta
	// With feedback: the frame before the last one's time, and the last.
	unsigned int previous_[2] = {0, 0};
	int previous_w_ = 0, previous_h_ = 0;

	void set_program(std::unique_ptr<ShaderPartProgram> prog);
	void keep_previous(const int *viewport);
};

// Reads and compiles a shader part file into a program. Null after an
// error naming the file.
std::unique_ptr<ShaderPartProgram> build_shader_part_program(const std::string &path);

#endif  // P_SHADER_H_
