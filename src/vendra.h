// The demo application: command line, start-up, frame routine, exit hook.
#ifndef VENDRA_H_
#define VENDRA_H_

#include <stddef.h>

#include <set>
#include <string>
#include <vector>

#include "quelmar/quality.h"

namespace dsys { class Part; }
struct GraphicsInitParameters;

// Reads the command line, starts the show and runs it. Returns 1 for a
// wrong command line and -1 when start-up fails; otherwise the program
// ends through exit.
int vendra_main(int argc, char **argv);

// Start-up: display configuration, graphics context, window, handlers and
// exit hook. Returns false after logging when the configuration cannot be
// read or the context cannot be created.
bool init();
// The frame routine, registered as display and idle handler.
void update_gfx();
// The exit hook, registered with atexit; later calls only warn.
void clean_up();

// Builds the parts of the show in their order, then the parts made from
// shader files, and appends them to `out`. A built-in part whose content
// is missing ends the program; a shader part that does not build is left
// out after an error.
void create_parts(std::vector<dsys::Part *> *out);
// Builds the part at index of the show's order (null past the last),
// adding the files its loaders read to `files` when it is not null.
dsys::Part *build_show_part(size_t index, std::set<std::string> *files);

// The music's spectrum and grid for the shader parts (p_shader.h): the
// music file and its cue file (the default grid when it cannot be read).
void feed_shader_parts(const char *music, const char *cues);

// The display as the command line asks for it, over the configuration
// file: "-f" full screen, "-w" a window (the last of the two counts),
// "-s WxH" the size ("-s desktop" the desktop's).
struct DisplayChoice {
	int fullscreen = -1;     // 1 full screen, 0 a window, -1 as configured
	bool size_given = false;
	int x = 0, y = 0;        // with size_given; 0 by 0 is the desktop's size
	bool quality_given = false;           // "--quality LEVEL", over quelmar.conf
	QualityLevel quality = QUALITY_AUTO;
};
extern DisplayChoice display_choice;
// Puts the command line's choice into parameters read from the file.
void apply_display_choice(GraphicsInitParameters *gparams);

extern bool play_music;          // whether the music track is played ("-m" toggles)
extern bool director_mode;       // "-d": pause, seek, loop and live reload
extern long start_at_msec;       // "-t TIME": where the show starts
extern const char *music_fname;  // path of the music track
extern const char *cue_fname;    // the music's cue file: bars, sections, tempo
extern const char *title_str;    // window title
// The line of --help that says where the show is read from; a front end
// that finds its show elsewhere sets its own before vendra_main.
extern const char *where_help;

#endif  // VENDRA_H_
