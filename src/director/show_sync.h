// The show's sync tracks, played back and edited live. At start the row
// grid comes from the music's cue file (eight rows a beat), or from
// sync/rows.conf when the show directory has one, and the tracks from
// sync/*.track. In director mode a sync editor is connected to as well:
// its keys show at once, its cursor moves the show (logged with the time
// it lands on), its pause pauses it, its export writes the track files
// (keeping the ones replaced), and the show's own moves (playing, jumps,
// loops) move its cursor.
#ifndef DIRECTOR_SHOW_SYNC_H_
#define DIRECTOR_SHOW_SYNC_H_

#include <string>

// Where a show's own row grid is set: "bpm = 125", "rows_per_beat = 8".
extern const char *const sync_rows_file;  // "sync/rows.conf"

// The row grid and the track files, from the current (show) directory.
// cue_file: the music's cues, for the tempo; may be missing.
void load_show_sync(const char *cue_file);
// The row grid alone, from the cues and a rows file (sync_rows_file in
// the show directory).
void set_show_row_grid(const char *cue_file, const char *rows_file = sync_rows_file);

// Splits "HOST:PORT"; false for anything else (the port 1 to 65535).
bool parse_sync_address(const char *text, std::string *host, int *port);

// Director mode: starts waiting for an editor at host:port.
void sync_link_start(const std::string &host, int port);
// One turn, during a frame or an idle turn: talks to the editor (never
// waits) and tells it the show's row.
void sync_link_poll(double now_ms);
// "sync: connected" or "sync: waiting" while a link runs, else "".
const char *sync_link_status();
// An editor is connected: it alone plays and pauses the show, since the
// protocol cannot tell it of a pause made in the show's window.
bool sync_link_holds_pause();
// A file under sync/ changed on disk: a track file is read again, unless
// an editor is connected (its keys count then). False for other paths.
bool sync_link_file_changed(const std::string &path);
// Ends the link (the exit hook).
void sync_link_stop();

#endif  // DIRECTOR_SHOW_SYNC_H_
