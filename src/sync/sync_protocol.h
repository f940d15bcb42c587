// The sync editor's wire protocol, as bytes. The editor listens (port 1338
// by default) and the show connects; the show greets with the 19 bytes
// "hello, synctracker!", the editor answers with the 12 bytes "hello,
// demo!". Then each message is one command byte and its fields, integers
// big-endian and floats as the bits of an IEEE single:
//
//   0 SET_KEY      editor -> show   u32 track, u32 row, u32 value bits, u8 interpolation
//   1 DELETE_KEY   editor -> show   u32 track, u32 row
//   2 GET_TRACK    show -> editor   u32 name length, the name's bytes
//   3 SET_ROW      both ways        u32 row
//   4 PAUSE        editor -> show   u8: 1 pause, 0 play
//   5 SAVE_TRACKS  editor -> show   nothing
//
// A track's index is the position of its GET_TRACK among those sent on
// the connection.
#ifndef SYNC_SYNC_PROTOCOL_H_
#define SYNC_SYNC_PROTOCOL_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

extern const char sync_show_greeting[];    // "hello, synctracker!"
extern const char sync_editor_greeting[];  // "hello, demo!"
const size_t sync_show_greeting_len = 19;
const size_t sync_editor_greeting_len = 12;
const int sync_default_port = 1338;

enum SyncCommand {
	SYNC_CMD_SET_KEY = 0,
	SYNC_CMD_DELETE_KEY = 1,
	SYNC_CMD_GET_TRACK = 2,
	SYNC_CMD_SET_ROW = 3,
	SYNC_CMD_PAUSE = 4,
	SYNC_CMD_SAVE_TRACKS = 5,
};

// One message from the editor; only the fields of its command are set.
struct SyncMessage {
	SyncCommand command;
	uint32_t track;
	uint32_t row;
	float value;
	uint8_t interpolation;
	bool pause;
};

enum SyncParse {
	SYNC_PARSED,     // *msg holds the message, *used its length
	SYNC_INCOMPLETE, // more bytes are needed
	SYNC_BROKEN,     // the editor is broken: *why says how
};

// Reads the message at the front of data. track_count: how many tracks
// were requested, so that a key on any other index is refused.
SyncParse parse_editor_message(const uint8_t *data, size_t len, size_t track_count,
		SyncMessage *msg, size_t *used, std::string *why);

// The show's messages, appended to out.
void append_get_track(std::string *out, const std::string &name);
void append_set_row(std::string *out, uint32_t row);

#endif  // SYNC_SYNC_PROTOCOL_H_
