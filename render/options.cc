/*
 * Turns the render program's command line into a RenderOptions, starting from the struct's
 * defaults and overwriting only the fields whose options appear. getopt_long walks argv using the
 * long option table, and each value is checked as it is read. The first bad value ends parsing
 * through bad(), which returns status 2. After the loop come the checks that need the whole line:
 * one kind of output at most, the combinations --music-only and --phases allow, and a non-empty
 * range. The caller gets 0 to go on, -1 after the help or 2 on error.
 */
#include "options.h"

#include <getopt.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The defaults printed here are written out by hand. They are not read from RenderOptions'
// initializers or from the vendra.mp4 fallback in parse_options, so a changed default must be
// changed in both places.
const char *const usage_text =
	"usage: vendra-render [OPTION]...\n"
	"Renders the show offline, frame by frame at a fixed rate, into an MP4 video\n"
	"(H.264 pictures, AAC music) or into PNG pictures, without showing a window.\n"
	"\n"
	"  -o, --output FILE     the video file (default vendra.mp4)\n"
	"  -s, --size WxH        frame size in pixels (default 1280x960)\n"
	"  -r, --fps N           frames per second (default 60)\n"
	"      --from TIME       start rendering at this show time (default 0)\n"
	"      --to TIME         stop at this show time (default: the end of the show)\n"
	"      --shot TIME       save only the frame at TIME as a PNG picture; may be\n"
	"                        given several times (no video is made)\n"
	"      --shot-dir DIR    where --shot pictures go (default .)\n"
	"      --frames DIR      save every frame as a numbered PNG picture in DIR\n"
	"                        instead of making a video\n"
	"      --no-video        draw the frames and keep nothing (with --report)\n"
	"      --report PREFIX   time every frame and write PREFIX.txt (table of\n"
	"                        frame times per part) and PREFIX.png (plot)\n"
	"      --cpu-time        the report counts the processor time the program\n"
	"                        spent on a frame, in all its threads, instead of\n"
	"                        real time: steadier on a busy machine\n"
	"      --phases          the report also times each part and effect of a\n"
	"                        frame on its own, waiting for the drawing to finish\n"
	"                        between them, into PREFIX_phases.txt\n"
	"      --quality LEVEL   full (the default): the picture as made; fast: cheaper\n"
	"                        ways to draw it and at most 1024x768 pixels, scaled\n"
	"                        up; auto: fast where OpenGL draws in software\n"
	"      --show DIR        the show directory (default: the program's own)\n"
	"      --script FILE     the demo script (default: demoscript in the show)\n"
	"      --preset NAME     x264 preset (default ultrafast)\n"
	"      --crf N           x264 quality, 0 to 51, lower is better (default 18)\n"
	"      --bitrate RATE    x264 at this average bitrate instead of a quality,\n"
	"                        in bits per second with k or M (12M, 8000k)\n"
	"  -m, --mute            a video without music\n"
	"      --print-range     print the range's start and end show times in\n"
	"                        milliseconds and its number of frames, and exit\n"
	"      --music-only      only the music of the range, as AAC in the MP4 file\n"
	"                        of --output, drawing nothing: the sound of a video\n"
	"                        joined from segments rendered with --mute\n"
	"  -q, --quiet           no progress line\n"
	"  -v, --verbose         the engine's information messages on the console\n"
	"      --on-display      draw on the current display instead of a private\n"
	"                        X server\n"
	"  -h, --help            this text\n"
	"\n"
	"TIME is seconds (12.5), minutes and seconds (1:02.5) or milliseconds (12500ms).\n"
	"\n"
	"Videos for sharing (sites and party screens: 1080p, H.264 at 6 Mbit/s or\n"
	"more, AAC at 128 kbit/s or more; the music is always AAC at 192 kbit/s):\n"
	"  vendra-render -s 1920x1080 -r 60 --bitrate 12M --preset veryfast -o vendra-1080p60.mp4\n"
	"  vendra-render -s 1920x1080 -r 30 --bitrate 8M --preset veryfast -o vendra-1080p30.mp4\n";

// Long-only options start at 256, above any character value getopt_long returns for a short
// option, so every case in the switch stays distinct from the letters.
enum {
	OPT_FROM = 256, OPT_TO, OPT_SHOT, OPT_SHOT_DIR, OPT_FRAMES, OPT_NO_VIDEO, OPT_REPORT,
	OPT_SHOW, OPT_SCRIPT, OPT_PRESET, OPT_CRF, OPT_BITRATE, OPT_ON_DISPLAY, OPT_CPU_TIME,
	OPT_PHASES, OPT_MUSIC_ONLY, OPT_PRINT_RANGE, OPT_QUALITY
};

// With a null flag pointer, getopt_long returns the fourth field as the option's code. The
// all-zero entry ends the table and must stay last.
const struct option long_options[] = {
	{"output", required_argument, 0, 'o'},
	{"size", required_argument, 0, 's'},
	{"fps", required_argument, 0, 'r'},
	{"from", required_argument, 0, OPT_FROM},
	{"to", required_argument, 0, OPT_TO},
	{"shot", required_argument, 0, OPT_SHOT},
	{"shot-dir", required_argument, 0, OPT_SHOT_DIR},
	{"frames", required_argument, 0, OPT_FRAMES},
	{"no-video", no_argument, 0, OPT_NO_VIDEO},
	{"report", required_argument, 0, OPT_REPORT},
	{"cpu-time", no_argument, 0, OPT_CPU_TIME},
	{"phases", no_argument, 0, OPT_PHASES},
	{"quality", required_argument, 0, OPT_QUALITY},
	{"show", required_argument, 0, OPT_SHOW},
	{"script", required_argument, 0, OPT_SCRIPT},
	{"preset", required_argument, 0, OPT_PRESET},
	{"crf", required_argument, 0, OPT_CRF},
	{"bitrate", required_argument, 0, OPT_BITRATE},
	{"mute", no_argument, 0, 'm'},
	{"music-only", no_argument, 0, OPT_MUSIC_ONLY},
	{"print-range", no_argument, 0, OPT_PRINT_RANGE},
	{"quiet", no_argument, 0, 'q'},
	{"verbose", no_argument, 0, 'v'},
	{"on-display", no_argument, 0, OPT_ON_DISPLAY},
	{"help", no_argument, 0, 'h'},
	{0, 0, 0, 0}
};

// A whole decimal number within [lo, hi], or false.
bool parse_int(const char *str, int lo, int hi, int *out)
{
	char *end;
	// strtol skips leading spaces and takes a sign, so " -3" reaches the range check rather than
	// failing here.
	long v = strtol(str, &end, 10);
	// end == str rejects empty or non-numeric text, and *end rejects trailing text such as
	// "60fps". The range is checked on the long before the cast, so the cast cannot truncate. An
	// overflowing value comes back as LONG_MAX and also fails.
	if(end == str || *end || v < lo || v > hi) return false;
	*out = (int)v;
	return true;
}

// Bits per second: a whole number, optionally followed by k (thousands)
// or M (millions), from 100k to 500M.
bool parse_bitrate(const char *str, long *out)
{
	char *end;
	// v <= 0 rejects zero and negative rates before any unit is applied.
	long v = strtol(str, &end, 10);
	if(end == str || v <= 0) return false;
	long unit = 1;
	// Only a lowercase k and an uppercase M are units. "12m" leaves 'm' at end and fails below.
	if(*end == 'k') {
		unit = 1000;
		end++;
	} else if(*end == 'M') {
		unit = 1000000;
		end++;
	}
	// The upper bound is compared as v against 500000000 / unit, so v * unit is computed only when
	// it cannot exceed 500M. For "12M": 12 <= 500, and 12000000 >= 100000, so the result is
	// 12000000. "50k" gives 50000 and fails the lower bound. "500M" passes exactly.
	if(*end || v > 500000000 / unit || v * unit < 100000) return false;
	*out = v * unit;
	return true;
}

// Returns the exit status so every failing case can end with return bad(...).
int bad(const char *what, const char *arg, const char *expected)
{
	fprintf(stderr, "vendra-render: invalid %s \"%s\": %s\n", what, arg, expected);
	fprintf(stderr, "Try 'vendra-render --help'.\n");
	return 2;
}

}  // namespace

int parse_options(int argc, char **argv, RenderOptions *opt)
{
	// no_video is never stored. It is expressed by leaving opt->output empty. have_output tells an
	// explicit -o apart from the vendra.mp4 filled in later.
	bool no_video = false, have_output = false;
	int c;
	// Resetting optind makes a second call start again at argv[1] instead of where the last scan
	// stopped.
	optind = 1;
	// A colon after a letter means that short option takes a value.
	while((c = getopt_long(argc, argv, "o:s:r:mqvh", long_options, 0)) != -1) {
		switch(c) {
		case 'o':
			opt->output = optarg;
			have_output = true;
			break;
		case 's':
			{
				int w, h;
				// The text splits at the first lowercase 'x': "1920x1080" gives "1920" and "1080".
				// "1920X1080" has no 'x' and is rejected.
				const char *x = strchr(optarg, 'x');
				if(!x || !parse_int(std::string(optarg, x - optarg).c_str(), 16, 7680, &w) ||
						!parse_int(x + 1, 16, 4320, &h)) {
					return bad("size", optarg, "expected WIDTHxHEIGHT, 16x16 to 7680x4320");
				}
				opt->width = w;
				opt->height = h;
			}
			break;
		case 'r':
			if(!parse_int(optarg, 1, 240, &opt->fps)) {
				return bad("frame rate", optarg, "expected a whole number from 1 to 240");
			}
			break;
		case OPT_FROM:
		case OPT_TO:
		case OPT_SHOT:
			{
				// parse_time_arg returns a negative number for text it cannot read. The three
				// options share it, so they accept the same forms.
				long t = parse_time_arg(optarg);
				if(t < 0) {
					return bad("time", optarg, "expected seconds (12.5), m:ss (1:02.5) or milliseconds (12500ms)");
				}
				// A repeated --from or --to keeps the last value. Each --shot adds another time.
				if(c == OPT_FROM) opt->from_msec = t;
				else if(c == OPT_TO) opt->to_msec = t;
				else opt->shots.push_back(t);
			}
			break;
		case OPT_SHOT_DIR:
			opt->shot_dir = optarg;
			break;
		case OPT_FRAMES:
			opt->frames_dir = optarg;
			break;
		case OPT_NO_VIDEO:
			no_video = true;
			break;
		case OPT_REPORT:
			opt->report = optarg;
			break;
		case OPT_CPU_TIME:
			opt->cpu_time = true;
			break;
		case OPT_PHASES:
			opt->phases = true;
			break;
		case OPT_QUALITY:
			if(!parse_quality(optarg, &opt->quality)) {
				return bad("quality", optarg, "expected auto, full or fast");
			}
			// Replaces the struct's default note naming where the quality level came from.
			opt->quality_from = "--quality";
			break;
		case OPT_SHOW:
			opt->show_dir = optarg;
			break;
		case OPT_SCRIPT:
			opt->script = optarg;
			break;
		case OPT_PRESET:
			opt->preset = optarg;
			// Only the form is checked here: one or more lowercase ASCII letters. "veryfast"
			// passes; "very_fast" and "" do not.
			if(opt->preset.empty() || opt->preset.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
				return bad("preset", optarg, "expected an x264 preset name such as veryfast");
			}
			break;
		case OPT_CRF:
			if(!parse_int(optarg, 0, 51, &opt->crf)) {
				return bad("quality", optarg, "expected a whole number from 0 to 51");
			}
			break;
		case OPT_BITRATE:
			if(!parse_bitrate(optarg, &opt->video_bitrate)) {
				return bad("bitrate", optarg, "expected bits per second from 100k to 500M, such as 12M");
			}
			break;
		case 'm':
			opt->music = false;
			break;
		case OPT_MUSIC_ONLY:
			opt->music_only = true;
			break;
		case OPT_PRINT_RANGE:
			opt->print_range = true;
			break;
		case 'q':
			opt->progress = false;
			break;
		case 'v':
			opt->verbose = true;
			break;
		case OPT_ON_DISPLAY:
			opt->on_display = true;
			break;
		case 'h':
			fputs(usage_text, stdout);
			return -1;
		// For an unknown option or a missing value, getopt_long returns '?' after printing its own
		// message, so only the hint is added.
		default:
			fprintf(stderr, "Try 'vendra-render --help'.\n");
			return 2;
		}
	}
	// getopt_long moves non-option arguments to the end by default, so an operand given anywhere
	// on the line is found at argv[optind].
	if(optind < argc) {
		return bad("argument", argv[optind], "this program takes options only");
	}

	// Counts the ways of keeping frames that were asked for. "-o a.mp4 --shot 5" counts 2 and is
	// refused.
	int kinds = (have_output ? 1 : 0) + (!opt->shots.empty() ? 1 : 0) +
		(!opt->frames_dir.empty() ? 1 : 0) + (no_video ? 1 : 0);
	if(kinds > 1) {
		fprintf(stderr, "vendra-render: choose one of --output, --shot, --frames and --no-video\n");
		return 2;
	}
	// With no kind given, the run makes a video under the default name.
	if(kinds == 0) {
		opt->output = "vendra.mp4";
	}
	// An empty output here can only mean --shot, --frames or --no-video was given. A second kind
	// is refused above, and no kind at all sets vendra.mp4.
	if(opt->music_only && (opt->output.empty() || !opt->music || !opt->report.empty())) {
		fprintf(stderr, "vendra-render: --music-only writes the music into --output, and takes no "
				"--mute, --shot, --frames, --no-video or --report\n");
		return 2;
	}
	if(opt->phases && opt->report.empty()) {
		fprintf(stderr, "vendra-render: --phases goes with --report PREFIX\n");
		return 2;
	}
	// A to_msec of -1 (the end of the show) skips the check. Otherwise --from 10 --to 10 is
	// refused as empty. The check runs after the loop, so the two options may come in either
	// order.
	if(opt->to_msec >= 0 && opt->to_msec <= opt->from_msec) {
		fprintf(stderr, "vendra-render: the range --from %ld ms --to %ld ms is empty\n",
				opt->from_msec, opt->to_msec);
		return 2;
	}
	return 0;
}
