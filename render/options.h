// The render program's command line.
#ifndef RENDER_OPTIONS_H_
#define RENDER_OPTIONS_H_

#include "common/time_arg.h"
#include <string>
#include <vector>

#include "quelmar/quality.h"

struct RenderOptions {
	int width = 1280, height = 960;
	int fps = 60;
	long from_msec = 0;                // start of the range
	long to_msec = -1;                 // end of the range, -1 for the end of the show
	std::vector<long> shots;           // times of single frames to save, msec
	std::string output;                // the video file ("" when no video is made)
	std::string shot_dir = ".";        // where single frames go
	std::string frames_dir;            // every frame as a PNG file here, "" for none
	std::string report;                // frame-time report file prefix, "" for none
	std::string show_dir;              // "" for the program's own directory
	std::string script;                // "" for the show's "demoscript"
	// ultrafast: at quality 18 the picture is as good as with slower presets
	// (the file is about three times as large), for a third of the encoding
	// time, which on two cores is what keeps a render within twice the
	// show's length.
	std::string preset = "ultrafast";  // x264 preset
	int crf = 18;
	// x264's average bitrate in bits per second, 0 for constant quality
	// (crf): what video sites and party screens ask for.
	long video_bitrate = 0;
	bool music = true;
	bool music_only = false;           // the range's music alone, into output
	bool print_range = false;          // print the range in msec and exit
	bool progress = true;
	bool verbose = false;
	bool on_display = false;           // draw on $DISPLAY, not on a private server
	bool cpu_time = false;             // the report times frames by processor time
	bool phases = false;               // the report times each part and effect too
	// A video is made to keep: the full picture unless asked otherwise,
	// whatever quelmar.conf says.
	QualityLevel quality = QUALITY_FULL;
	const char *quality_from = "vendra-render's default: a video is made to keep";
};

// Reads the command line into opt. Returns 0 to go on, -1 after printing
// the help (end with status 0), or 2 after a message naming the bad
// argument.
int parse_options(int argc, char **argv, RenderOptions *opt);


#endif  // RENDER_OPTIONS_H_
