/*
 * Encodes the show's two messages and decodes the editor's, with integers big-endian.
 * parse_editor_message looks only at the front of a buffer. It sizes the message from its command
 * byte and reports it incomplete until that many bytes are there. Only then does it check the
 * fields, so a caller can keep appending and call again from the same position. Each failed check
 * names the problem in *why.
 */
#include "sync/sync_protocol.h"

#include <math.h>
#include <string.h>

#include "sync/sync_track.h"

const char sync_show_greeting[] = "hello, synctracker!";
const char sync_editor_greeting[] = "hello, demo!";

namespace {

uint32_t get_u32(const uint8_t *p)
{
	// Example: the bytes 00 00 01 02 give 258.
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void put_u32(std::string *out, uint32_t v)
{
	// Most significant byte first, the reverse of get_u32: 258 appends 00 00 01 02.
	for(int shift = 24; shift >= 0; shift -= 8) *out += (char)(v >> shift & 0xff);
}

// Bytes after the command byte, -1 for a command the editor never sends.
int field_bytes(uint8_t command)
{
	switch(command) {
	// 4 bytes of track, 4 of row, 4 of value bits and 1 of interpolation.
	case SYNC_CMD_SET_KEY: return 13;
	case SYNC_CMD_DELETE_KEY: return 8;
	case SYNC_CMD_SET_ROW: return 4;
	case SYNC_CMD_PAUSE: return 1;
	case SYNC_CMD_SAVE_TRACKS: return 0;
	default: return -1;
	}
}

}  // namespace

SyncParse parse_editor_message(const uint8_t *data, size_t len, size_t track_count,
		SyncMessage *msg, size_t *used, std::string *why)
{
	if(len == 0) return SYNC_INCOMPLETE;
	// GET_TRACK also gives -1 here, since only the show sends it.
	int fields = field_bytes(data[0]);
	if(fields < 0) {
		*why = "unknown command " + std::to_string(data[0]);
		return SYNC_BROKEN;
	}
	// A known command whose fields have only partly arrived consumes nothing, and *used is left
	// unset.
	if(len < 1 + (size_t)fields) return SYNC_INCOMPLETE;
	const uint8_t *p = data + 1;
	msg->command = (SyncCommand)data[0];
	*used = 1 + fields;
	switch(msg->command) {
	case SYNC_CMD_SET_KEY:
	case SYNC_CMD_DELETE_KEY:
		msg->track = get_u32(p);
		msg->row = get_u32(p + 4);
		// Checked before the value, so a DELETE_KEY on a track not asked for is refused too;
		// indices count from 0, so track_count itself is out of range.
		if(msg->track >= track_count) {
			*why = "a key on track " + std::to_string(msg->track) + ", of " +
					std::to_string(track_count) + " asked for";
			return SYNC_BROKEN;
		}
		if(msg->command == SYNC_CMD_SET_KEY) {
			uint32_t bits = get_u32(p + 8);
			// Copies the bits rather than converting the integer, so the float takes the sent IEEE
			// pattern.
			memcpy(&msg->value, &bits, 4);
			if(!isfinite(msg->value)) {
				*why = "a key on track " + std::to_string(msg->track) + " whose value is not a finite number";
				return SYNC_BROKEN;
			}
			msg->interpolation = p[12];
			// 4 or more is refused, so 0 to 3 reach the track.
			if(msg->interpolation >= sync_interpolation_count) {
				*why = "unknown interpolation " + std::to_string(msg->interpolation);
				return SYNC_BROKEN;
			}
		}
		break;
	case SYNC_CMD_SET_ROW:
		msg->row = get_u32(p);
		break;
	case SYNC_CMD_PAUSE:
		msg->pause = p[0] != 0;
		break;
	default:
		break;
	}
	return SYNC_PARSED;
}

void append_get_track(std::string *out, const std::string &name)
{
	*out += (char)SYNC_CMD_GET_TRACK;
	put_u32(out, (uint32_t)name.size());
	*out += name;
}

void append_set_row(std::string *out, uint32_t row)
{
	*out += (char)SYNC_CMD_SET_ROW;
	put_u32(out, row);
}
