/*
 * Maps track names to file names and back, reads and writes the packed key files, and moves them
 * between disk and the sync tracks. Names go through encode_track_name on the way out and through
 * decode_track_file_name when a directory is scanned. load_track_files reads each matching file
 * into sync_track. save_track_files writes every track through write_track_file, which the export
 * also uses.
 */
#include "sync/track_file.h"

#include <dirent.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/log.h"
#include "common/whole_file.h"
#include "sync/sync_tracks.h"

const char *const sync_track_dir = "sync";
const char *const sync_track_base = "sync/sync";

namespace {

const size_t key_bytes = 9;
const char *const track_suffix = ".track";

bool keeps_byte(unsigned char c)
{
	// '-' is left out of the kept set, so in a file name it always starts a two-digit escape.
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
			c == '.' || c == '_' || c == '/';
}

int hex_digit(char c)
{
	// Only upper-case digits decode, as encode_track_name writes them; a lower-case escape gets
	// the name refused.
	if(c >= '0' && c <= '9') return c - '0';
	if(c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

// The directory part of base ("." when it has none) and its file prefix.
void split_base(const std::string &base, std::string *dir, std::string *prefix)
{
	size_t slash = base.rfind('/');
	*dir = slash == std::string::npos ? "." : base.substr(0, slash);
	*prefix = slash == std::string::npos ? base : base.substr(slash + 1);
}

}  // namespace

std::string encode_track_name(const std::string &name)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string out;
	for(unsigned char c : name) {
		if(keeps_byte(c)) {
			out += (char)c;
		} else {
			out += '-';
			// The high four bits come first, then the low four: a space, 0x20, becomes "-20", so
			// "a b" is stored as "a-20b".
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

bool decode_track_file_name(const std::string &fname, const std::string &prefix, std::string *name)
{
	std::string head = prefix + "_";
	size_t suffix_len = strlen(track_suffix);
	// The encoded part between "<prefix>_" and ".track" must be at least one character, so
	// "sync_.track" is refused.
	if(fname.size() <= head.size() + suffix_len || fname.compare(0, head.size(), head) != 0 ||
			fname.compare(fname.size() - suffix_len, suffix_len, track_suffix) != 0) {
		return false;
	}
	std::string enc = fname.substr(head.size(), fname.size() - head.size() - suffix_len);
	name->clear();
	for(size_t i = 0; i < enc.size(); i++) {
		if(enc[i] != '-') {
			if(!keeps_byte((unsigned char)enc[i])) return false;
			*name += enc[i];
			continue;
		}
		// An escape needs two characters after the '-'. With enc "a-2" the check fails and the
		// name is refused.
		int hi = i + 2 < enc.size() ? hex_digit(enc[i + 1]) : -1;
		int lo = i + 2 < enc.size() ? hex_digit(enc[i + 2]) : -1;
		if(hi < 0 || lo < 0) return false;
		*name += (char)(hi * 16 + lo);
		i += 2;
	}
	return !name->empty();
}

std::string track_file_path(const std::string &base, const std::string &name)
{
	return base + "_" + encode_track_name(name) + track_suffix;
}

bool read_track_file(const std::string &path, std::vector<SyncKey> *keys, std::string *why)
{
	std::string data;
	if(!read_file_whole(path, &data, why)) return false;
	if(data.size() < 4) {
		*why = "shorter than its key count";
		return false;
	}
	int32_t count;
	memcpy(&count, data.data(), 4);
	if(count < 0) {
		*why = "negative key count " + std::to_string(count);
		return false;
	}
	// The size must be exact: a count of 2 needs 4 + 2 * 9 = 22 bytes, so a 23-byte file is
	// refused just as a 21-byte one is.
	if(data.size() != 4 + (size_t)count * key_bytes) {
		*why = std::to_string(count) + " keys need " + std::to_string(4 + (size_t)count * key_bytes) +
				" bytes, the file has " + std::to_string(data.size());
		return false;
	}
	// keys is cleared only after the header checks pass; a bad key later returns false with the
	// earlier keys already in it.
	keys->clear();
	for(int32_t i = 0; i < count; i++) {
		const char *p = data.data() + 4 + (size_t)i * key_bytes;
		int32_t row;
		float value;
		memcpy(&row, p, 4);
		memcpy(&value, p + 4, 4);
		uint8_t interp = (uint8_t)p[8];
		std::string which = "key " + std::to_string(i) + ": ";
		if(row < 0) {
			*why = which + "negative row";
			return false;
		}
		// Rows must rise strictly, so a repeated row is refused as well as a lower one.
		if(!keys->empty() && (uint32_t)row <= keys->back().row) {
			*why = which + "row " + std::to_string(row) + " does not follow row " +
					std::to_string(keys->back().row);
			return false;
		}
		if(interp >= sync_interpolation_count) {
			*why = which + "unknown interpolation " + std::to_string(interp);
			return false;
		}
		if(!isfinite(value)) {
			*why = which + "value is not a number";
			return false;
		}
		keys->push_back(SyncKey{(uint32_t)row, value, interp});
	}
	return true;
}

bool write_track_file(const std::string &path, const std::vector<SyncKey> &keys)
{
	// The buffer is sized and zeroed first. Each key's 9 bytes are then filled in place at offset
	// 4 + i * 9.
	std::string data(4 + keys.size() * key_bytes, '\0');
	int32_t count = (int32_t)keys.size();
	memcpy(&data[0], &count, 4);
	for(size_t i = 0; i < keys.size(); i++) {
		char *p = &data[4 + i * key_bytes];
		int32_t row = (int32_t)keys[i].row;
		memcpy(p, &row, 4);
		memcpy(p + 4, &keys[i].value, 4);
		p[8] = (char)keys[i].interpolation;
	}
	std::string why;
	if(write_file_whole(path, data, &why)) return true;
	error("%s", why.c_str());
	return false;
}

bool load_track_file(const std::string &base, const std::string &path)
{
	std::string dir, prefix, name;
	split_base(base, &dir, &prefix);
	size_t slash = path.rfind('/');
	std::string fname = slash == std::string::npos ? path : path.substr(slash + 1);
	if(!decode_track_file_name(fname, prefix, &name)) {
		error("%s: not a track file name (%s_NAME.track)", path.c_str(), prefix.c_str());
		return false;
	}
	std::vector<SyncKey> keys;
	std::string why;
	// The track is made before reading, so a file that fails still leaves a track of that name,
	// cleared.
	SyncTrack *track = sync_track(name);
	if(!read_track_file(path, &keys, &why)) {
		error("%s: %s; track %s plays without keys", path.c_str(), why.c_str(), name.c_str());
		track->clear();
		return false;
	}
	track->set_keys(keys);
	return true;
}

int load_track_files(const std::string &base)
{
	std::string dir, prefix;
	split_base(base, &dir, &prefix);
	DIR *d = opendir(dir.c_str());
	if(!d) return 0;  // a show without tracks
	std::vector<std::string> files;
	while(struct dirent *e = readdir(d)) {
		std::string fname = e->d_name, name;
		if(decode_track_file_name(fname, prefix, &name)) files.push_back(fname);
	}
	closedir(d);
	// The same order on every machine, whatever the directory's.
	std::sort(files.begin(), files.end());
	int loaded = 0;
	// load_track_file returns a bool, so each file that loads adds 1; a failed file adds 0 and has
	// already been reported.
	for(const std::string &f : files) loaded += load_track_file(base, dir + "/" + f);
	return loaded;
}

int save_track_files(const std::string &base)
{
	std::string dir, prefix;
	split_base(base, &dir, &prefix);
	if(mkdir(dir.c_str(), 0777) == -1 && errno != EEXIST) {
		error("%s: cannot make the track directory: %s", dir.c_str(), strerror(errno));
		return 0;
	}
	int written = 0;
	// Every track is written, changed or not, and no copy of the old files is kept, unlike
	// export_track_files.
	for(size_t i = 0; i < sync_track_count(); i++) {
		SyncTrack *t = sync_track_at(i);
		written += write_track_file(track_file_path(base, t->name()), t->keys());
	}
	return written;
}
