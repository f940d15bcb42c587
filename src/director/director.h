// Director mode: the show as a tool to work in. Space pauses picture and
// music together; Left/Right jump a bar, Page Up/Page Down a section, Home
// to the start (the grid comes from the music's cue file); 'l' marks a
// loop, marks its end and loops, and ends it; Shift+'l' loops the current
// section; 'r' reloads everything; Tab shows the timeline (timeline.h), F
// the frame times (frame_strip.h). Files of the show directory that change
// on disk are taken up at once, keeping the show's time. The window title
// and the console line show the time, bar.beat, section, running parts and
// frame rate.
#ifndef DIRECTOR_DIRECTOR_H_
#define DIRECTOR_DIRECTOR_H_

#include <set>
#include <string>
#include <vector>

namespace dsys { class Part; }
struct MusicGrid;

// Builds part `index` of the show again (after the old one was deleted),
// recording the files its loaders read into `files`.
typedef dsys::Part *(*PartBuilder)(size_t index, std::set<std::string> *files);

struct DirectorSetup {
	std::vector<dsys::Part *> *parts;                  // the show's parts, owned by the caller
	std::vector<std::set<std::string>> *part_files;    // files each part's loaders read
	PartBuilder rebuild;
	const char *cue_file;        // the music's cue file
	const char *music_file;      // the music, read at start only
	const char *watch_dir;       // the show directory, watched for changes
	// A changed file that the show's parts take up themselves (a shader
	// part's); false for any other file. May be null.
	bool (*part_file_changed)(const std::string &path) = 0;
	// Before the script is reloaded: parts new in the show directory. May
	// be null.
	void (*take_up_new_parts)() = 0;
};

void director_start(const DirectorSetup &setup);
bool director_active();

// Pauses or resumes picture and music together, as Space does.
void director_set_paused(bool pause);

// Moves picture and music to show time t, as playing from 0 to t would
// leave them; warm: also gives particle systems a past of a second and a
// half. Usable in either mode once the demo runs.
void show_seek(unsigned long t, bool warm);

// The director's keys; false for a key that is not one of them.
bool director_key(int key);
// After every frame: loops, reloads, the title and the console line.
// frame_ms: monotonic time of the frame.
void director_frame(double frame_ms);
// The script has ended: stay at its end, paused, instead of exiting.
void director_show_ended(unsigned long end_ms);

// Whether the next turn should draw a frame: always while the show plays;
// while it is paused only after something that may change the picture (a
// key, the mouse, a reload, an expose, a seek). True outside director mode.
bool director_wants_frame();
// Something changed the picture: draw it at the next turn.
void director_request_frame();
// A turn without a frame: reloads and the title, then a short wait, so
// that a paused show leaves the processor idle.
void director_idle(double now_ms);

// Takes up changed files of the show directory (paths relative to it):
// the script, shaders, images, curves, particle descriptions, scenes.
void director_reload(const std::vector<std::string> &changed);

// For the timeline: the music's grid, and the loop marks (loop_mark: the
// first mark of a loop being made, -1 for none; start and end while on).
const MusicGrid &director_grid();
void director_loop_marks(long *loop_mark, bool *loop_on, unsigned long *start, unsigned long *end);

// Before a screenshot: the frame drawn again without the timeline and the
// frame-time strip (nothing when neither is shown).
void director_clean_frame();
// Frees the pictures of the director's overlays (before the graphics
// context goes).
void director_release();

#endif  // DIRECTOR_DIRECTOR_H_
