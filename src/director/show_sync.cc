#include "director/show_sync.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "common/config_file.h"
#include "common/log.h"
#include "common/time_arg.h"
#include "director/director.h"
#include "dsys/dsys.h"
#include "director/music_grid.h"
#include "sync/sync_client.h"
#include "sync/sync_tracks.h"
#include "sync/track_export.h"
#include "sync/track_file.h"

const char *const sync_rows_file = "sync/rows.conf";

namespace {

// Reads the show's own grid; what is not set keeps the values passed in.
void read_rows_file(const char *rows_file, double *bpm, int *rows_per_beat)
{
	if(access(rows_file, F_OK) != 0) return;
	if(load_config_file(rows_file) == -1) {
		error("%s: cannot be read; the rows follow the music", rows_file);
		return;
	}
	while(ConfigOption *opt = get_next_option()) {
		char *end = 0;
		double v = strtod(opt->str_value, &end);
		bool number = end != opt->str_value && *end == 0;
		if(strcmp(opt->option, "bpm") == 0 && number) {
			*bpm = v;
		} else if(strcmp(opt->option, "rows_per_beat") == 0 && number && v == floor(v)) {
			*rows_per_beat = (int)v;
		} else {
			warning("%s: %s = %s is not a setting (bpm = NUMBER, rows_per_beat = WHOLE NUMBER)",
					rows_file, opt->option, opt->str_value);
		}
	}
	destroy_config_parser();
}

// How long the editor's cursor must rest before its move is logged: a
// held arrow key moves it many times a second.
const double seek_log_quiet_ms = 300;

class DirectorLink : public SyncClientHandler {
public:
	DirectorLink(const std::string &host, int port) : client(host, port, this) {}

	void poll(double now_ms)
	{
		now_ms_ = now_ms;
		client.poll(now_ms);
		go_to_seek();
		if(seek_to_log_ >= 0 && now_ms - last_seek_ms_ >= seek_log_quiet_ms) log_seek();
		double row = sync_row_at((double)dsys::get_demo_time());
		reported_row_ = (uint32_t)floor(row + 1e-6);
		client.report_row(reported_row_);
	}

	void on_seek(uint32_t row) override
	{
		seek_row_ = row;
		last_seek_ms_ = now_ms_;
	}
	void on_pause(bool pause) override
	{
		// A move that came before the pause is made (and logged) first, so
		// that the pause names the time it happens at.
		go_to_seek();
		if(seek_to_log_ >= 0) log_seek();
		director_set_paused(pause);
		director_request_frame();
	}
	void on_save() override { export_track_files(sync_track_base); }
	void on_keys_changed() override { director_request_frame(); }

	SyncClient client;

private:
	// Many cursor moves in one turn: only the last one is gone to.
	void go_to_seek()
	{
		if(seek_row_ < 0) return;
		if(seek_to_log_ < 0) seek_from_row_ = reported_row_;
		show_seek(sync_row_start_ms((unsigned long)seek_row_), true);
		director_request_frame();
		seek_to_log_ = seek_row_;
		seek_row_ = -1;
	}

	void log_seek()
	{
		unsigned long t = dsys::get_demo_time();
		char when[32];
		format_show_time(t, when, sizeof when);
		uint32_t row = (uint32_t)seek_to_log_;
		// An editor whose rows end before the show's time holds its cursor
		// on its last row and sends that row back (the Qt editor shows 128
		// rows until told otherwise).
		bool back_to_edge = row < seek_from_row_ && ((row + 1) & row) == 0 && row >= 63;
		info("sync: the editor moved the show to %s (row %u)%s", when, row,
				back_to_edge ? "; if that is the last of the editor's rows, give it rows enough for the "
				"show (sync/vendra.rocket does)" : "");
		seek_to_log_ = -1;
	}

	double now_ms_ = 0;
	long seek_row_ = -1;          // the editor's last cursor move, not yet gone to
	long seek_to_log_ = -1;       // the row gone to, not yet logged
	uint32_t seek_from_row_ = 0;  // the show's row before the editor moved it
	uint32_t reported_row_ = 0;
	double last_seek_ms_ = 0;
};

std::unique_ptr<DirectorLink> editor_link;

}  // namespace

void set_show_row_grid(const char *cue_file, const char *rows_file)
{
	double bpm = sync_default_bpm;
	int rows_per_beat = sync_default_rows_per_beat;
	MusicGrid grid;
	struct stat st;
	bool cues = cue_file && stat(cue_file, &st) == 0 && S_ISREG(st.st_mode);
	if(cues && load_music_grid(cue_file, &grid) && grid.beat_ms > 0) {
		bpm = 60000.0 / grid.beat_ms;
	} else if(cue_file) {
		warning("%s: no tempo read; the sync rows are at %g beats a minute", cue_file, bpm);
	}
	read_rows_file(rows_file, &bpm, &rows_per_beat);
	sync_set_row_rate(bpm, rows_per_beat);
}

void load_show_sync(const char *cue_file)
{
	set_show_row_grid(cue_file);
	int loaded = load_track_files(sync_track_base);
	if(loaded > 0) {
		info("sync: %d tracks read from %s/, %g ms a row", loaded, sync_track_dir, sync_row_ms());
	}
}

bool parse_sync_address(const char *text, std::string *host, int *port)
{
	const char *colon = strrchr(text, ':');
	if(!colon || colon == text) return false;
	char *end = 0;
	long p = strtol(colon + 1, &end, 10);
	if(end == colon + 1 || *end || p < 1 || p > 65535) return false;
	*host = std::string(text, colon);
	*port = (int)p;
	return true;
}

void sync_link_start(const std::string &host, int port)
{
	editor_link.reset(new DirectorLink(host, port));
	if(editor_link->client.valid()) {
		info("sync: looking for an editor at %s", editor_link->client.where().c_str());
	}
}

void sync_link_poll(double now_ms)
{
	if(editor_link) editor_link->poll(now_ms);
}

bool sync_link_holds_pause()
{
	return editor_link && editor_link->client.connected();
}

const char *sync_link_status()
{
	if(!editor_link) return "";
	return editor_link->client.connected() ? "sync: connected" : "sync: waiting";
}

bool sync_link_file_changed(const std::string &path)
{
	std::string dir = std::string(sync_track_dir) + "/";
	if(path.compare(0, dir.size(), dir) != 0) return false;
	if(path == sync_rows_file) {
		info("%s: changed; the row grid is read at start only", path.c_str());
	} else if(editor_link && editor_link->client.connected()) {
		// Saving from the editor writes these files too.
		return true;
	} else {
		std::string fname = path.substr(dir.size()), name;
		std::string prefix = std::string(sync_track_base).substr(dir.size());
		if(!decode_track_file_name(fname, prefix, &name)) return true;  // not a track file
		if(access(path.c_str(), F_OK) != 0) {
			sync_track(name)->clear();
			info("%s: removed; track %s is not set", path.c_str(), name.c_str());
		} else if(load_track_file(sync_track_base, path)) {
			info("%s: track %s read again", path.c_str(), name.c_str());
		}
	}
	return true;
}

void sync_link_stop()
{
	editor_link.reset();
}
