// The sync editor's messages: whatever arrives on the socket is read as
// the show reads it, message by message, the keys go into tracks and the
// tracks are evaluated around them. The first byte says how many tracks
// the show asked for; the rest arrives in pieces of the sizes the next
// bytes give, as a socket hands it over.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "sync/sync_protocol.h"
#include "sync/sync_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(size < 2) return 0;
	size_t track_count = data[0] % 16;
	size_t piece = 1 + data[1] % 32;
	data += 2;
	size -= 2;
	std::vector<SyncTrack> tracks(track_count, SyncTrack("t"));

	std::string in;
	size_t fed = 0;
	while(fed < size) {
		size_t n = piece < size - fed ? piece : size - fed;
		in.append((const char*)data + fed, n);
		fed += n;
		size_t pos = 0;
		for(;;) {
			SyncMessage msg;
			size_t used = 0;
			std::string why;
			SyncParse res = parse_editor_message((const uint8_t*)in.data() + pos, in.size() - pos,
					track_count, &msg, &used, &why);
			if(res == SYNC_BROKEN) return 0;  // the connection would close here
			if(res == SYNC_INCOMPLETE) break;
			if(used == 0 || used > in.size() - pos) __builtin_trap();
			pos += used;
			if(msg.command == SYNC_CMD_SET_KEY) {
				tracks[msg.track].set_key(SyncKey{msg.row, msg.value, msg.interpolation});
				volatile float v = tracks[msg.track].value(msg.row + 0.5);
				(void)v;
			} else if(msg.command == SYNC_CMD_DELETE_KEY) {
				tracks[msg.track].delete_key(msg.row);
				volatile float v = tracks[msg.track].value(msg.row - 0.5);
				(void)v;
			}
		}
		in.erase(0, pos);
	}
	return 0;
}
