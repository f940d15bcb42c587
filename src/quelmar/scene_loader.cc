// The 3DS scene loader's entry points and the texture data directory. The
// conversions are in scene_loader_3ds_*.cc.
#include "quelmar/scene_loader.h"

#include <ctype.h>
#include <dirent.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <lib3ds/chunk.h>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>

#include <string>
#include <vector>

#include "common/file_use.h"
#include "common/log.h"
#include "quelmar/object.h"
#include "quelmar/ply.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader_3ds.h"

namespace {

const size_t PATH_BUF_SIZE = 256;

char data_path[PATH_BUF_SIZE];

// The chunks the checks below look into.
const unsigned CHUNK_MAIN = 0x4d4d, CHUNK_MLIB = 0x3dc2, CHUNK_PRJ = 0x3daa,
	CHUNK_MDATA = 0x3d3d, CHUNK_NAMED_OBJECT = 0x4000, CHUNK_TRI_OBJECT = 0x4100,
	CHUNK_POINT_ARRAY = 0x4110, CHUNK_FACE_ARRAY = 0x4120, CHUNK_MAT_GROUP = 0x4130,
	CHUNK_KFDATA = 0xb000, CHUNK_NODE_HDR = 0xb010, CHUNK_NODE_ID = 0xb030,
	CHUNK_IGNORED = 0xffff;

// lib3ds reads through this stream over the file's bytes. lib3ds trusts
// the chunk sizes it reads: a chunk of size 0 or one that wraps the offset
// round sends it reading the same chunk forever. A valid file reads each
// byte and seeks to each chunk a handful of times, so beyond a budget
// proportional to the file's size the stream reports an error and hands out
// zeros, which lib3ds takes as the end of every chunk list. Past the end of
// the file (a truncated file, or a size that lies) it reads zeros as well.
//
// lib3ds also keeps a process-wide nesting string for its debug output that
// grows on every chunk it enters and shrinks when it leaves one, but a read
// that fails leaves without shrinking it; after a few dozen broken files it
// overflows and the process aborts. So the stream follows the chunks lib3ds
// enters (a tell, then a word and a double word: the chunk header) and
// leaves (a seek to an entered chunk's end), and the loader leaves the ones
// still open when lib3ds gives up.
struct MemStream {
	std::vector<unsigned char> data;
	long pos = 0;
	unsigned long work = 0, budget = 0;
	bool failed = false;
	int header_step = 0;  // 1 after a tell, 2 after the chunk id
	long header_pos = 0;
	unsigned last_word = 0;     // the last word read, if the last read was one
	long last_word_end = -1;
	std::vector<uint32_t> open_ends;  // lib3ds's chunk ends wrap at 32 bits

	// The last line of defence for face corners (see check_faces): lib3ds
	// does not always walk the chunks by their sizes, so the words it reads
	// as a point count and as face corners are followed here too.
	enum { READ_OTHER, READ_POINT_COUNT, READ_FACE_COUNT, READ_FACES } reading = READ_OTHER;
	unsigned points = 0;              // of the mesh being read
	unsigned long face_words = 0;     // corner and flag words still to come
	unsigned long moved_corners = 0;  // corners past the points, pointed at point 0
};

// Keeps every face corner lib3ds reads within the mesh's points; a mesh
// without points gets no faces at all.
void watch_face_words(MemStream *ms, unsigned char *word)
{
	unsigned v = word[0] | word[1] << 8;
	switch(ms->reading) {
	case MemStream::READ_POINT_COUNT:
		ms->points = v;
		ms->reading = MemStream::READ_OTHER;
		break;
	case MemStream::READ_FACE_COUNT:
		if(!ms->points && v) {
			word[0] = word[1] = 0;
			ms->moved_corners += v;
			v = 0;
		}
		ms->face_words = 4ul * v;
		ms->reading = v ? MemStream::READ_FACES : MemStream::READ_OTHER;
		break;
	case MemStream::READ_FACES:
		// Three corners, then the flags.
		if(ms->face_words % 4 != 1 && v >= ms->points) {
			word[0] = word[1] = 0;
			ms->moved_corners++;
		}
		if(--ms->face_words == 0) ms->reading = MemStream::READ_OTHER;
		break;
	default:
		break;
	}
}

bool spend(MemStream *ms, unsigned long amount)
{
	ms->work += amount;
	if(ms->work > ms->budget) ms->failed = true;
	return !ms->failed;
}

Lib3dsBool ms_error(void *self)
{
	return ((MemStream*)self)->failed;
}

long ms_seek(void *self, long offset, Lib3dsIoSeek origin)
{
	MemStream *ms = (MemStream*)self;
	ms->header_step = 0;
	if(origin == LIB3DS_SEEK_SET && !ms->open_ends.empty() && offset == ms->open_ends.back()) {
		ms->open_ends.pop_back();
	}
	long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? ms->pos : (long)ms->data.size();
	if(!spend(ms, 8) || offset < -base || offset > LONG_MAX - base) return -1;
	ms->pos = base + offset;
	return 0;
}

long ms_tell(void *self)
{
	MemStream *ms = (MemStream*)self;
	ms->header_step = 1;
	ms->header_pos = ms->pos;
	return ms->pos;
}

size_t ms_read(void *self, void *buffer, size_t size)
{
	MemStream *ms = (MemStream*)self;
	memset(buffer, 0, size);
	if(!spend(ms, size)) return 0;
	size_t avail = ms->pos < (long)ms->data.size() ? ms->data.size() - ms->pos : 0;
	size_t n = size < avail ? size : avail;
	if(n) memcpy(buffer, ms->data.data() + ms->pos, n);
	ms->pos += (long)size;

	const unsigned char *b = (const unsigned char*)buffer;
	if(ms->header_step == 1 && size == 2) {
		ms->header_step = 2;
	} else {
		if(ms->header_step == 2 && size == 4) {
			uint32_t chunk_size = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
			if(chunk_size >= 6 && !ms->failed) {
				ms->open_ends.push_back((uint32_t)ms->header_pos + chunk_size);
			}
		}
		ms->header_step = 0;
	}

	// lib3ds reads every chunk header as a word and a double word, after a
	// tell or not; a chunk's first words say what follows.
	long at = ms->pos - (long)size;
	if(size == 4 && ms->last_word_end == at) {
		ms->reading = MemStream::READ_OTHER;
		if(ms->last_word == CHUNK_TRI_OBJECT) ms->points = 0;
		if(ms->last_word == CHUNK_POINT_ARRAY) ms->reading = MemStream::READ_POINT_COUNT;
		if(ms->last_word == CHUNK_FACE_ARRAY) ms->reading = MemStream::READ_FACE_COUNT;
	} else if(size == 2) {
		watch_face_words(ms, (unsigned char*)buffer);
	} else if(ms->reading != MemStream::READ_FACES) {
		ms->reading = MemStream::READ_OTHER;
	}
	ms->last_word = size == 2 ? (b[0] | b[1] << 8) : 0;
	ms->last_word_end = size == 2 ? ms->pos : -1;
	return n;
}

size_t ms_write(void *, const void *, size_t)
{
	return 0;
}

// ---- face checks ahead of lib3ds ----
//
// lib3ds computes face normals from the points that faces name, and files
// material groups under the faces they name, without checking either index
// against its list: a face naming a point past the end makes it read out of
// bounds, a material group naming a face past the end makes it write out of
// bounds. So the file's meshes are checked in memory before lib3ds reads
// them: an out-of-range corner is pointed at point 0 for lib3ds and put back
// afterwards, so that the conversion drops the face as for any other broken
// face; the faces of a mesh without points, and material groups that name
// faces past the end, are hidden from lib3ds behind an unknown chunk id.


const unsigned NO_PARENT = 0xffff;

struct FaceFix {
	std::string mesh;
	unsigned long face;
	unsigned short corners[3];
};

// The file's bytes as lib3ds sees them: zeros past the end.
struct Bytes {
	std::vector<unsigned char> &data;
	unsigned u8(uint64_t at) const { return at < data.size() ? data[at] : 0; }
	unsigned u16(uint64_t at) const { return u8(at) | u8(at + 1) << 8; }
	uint64_t u32(uint64_t at) const { return u16(at) | (uint64_t)u16(at + 2) << 16; }
	// A field just past the end (read as zeros) is made real to be changed.
	void set_u16(uint64_t at, unsigned v)
	{
		if(at + 2 > data.size() && at < data.size() + 4096) data.resize(at + 2);
		if(at + 1 < data.size()) {
			data[at] = v & 0xff;
			data[at + 1] = v >> 8;
		}
	}
};

// Calls fn(id, start, end) for each chunk from begin to end, as lib3ds
// walks them: a chunk runs for its size, even past its parent's end.
template<class Fn> void for_each_chunk(const Bytes &b, uint64_t begin, uint64_t end, Fn fn)
{
	for(uint64_t at = begin; at < end && at < b.data.size();) {
		unsigned id = b.u16(at);
		uint64_t size = b.u32(at + 2);
		if(!id || !size) break;  // where lib3ds stops, or spins until its budget ends
		fn(id, at, at + size);
		at += size;
	}
}

void check_faces(Bytes &b, uint64_t start, uint64_t end, const std::string &mesh,
		unsigned points, std::vector<FaceFix> *fixes, const char *fname)
{
	unsigned nfaces = b.u16(start + 6);
	if(nfaces && !points) {
		warning("%s: mesh \"%s\" has faces but no points; the faces are left out", fname, mesh.c_str());
		b.set_u16(start, CHUNK_IGNORED);
		return;
	}
	uint64_t faces = start + 8;
	for(unsigned i = 0; i < nfaces; i++) {
		uint64_t at = faces + i * 8;
		FaceFix fix = {mesh, i, {0, 0, 0}};
		bool bad = false;
		for(int k = 0; k < 3; k++) {
			fix.corners[k] = b.u16(at + 2 * k);
			if(fix.corners[k] >= points) {
				bad = true;
				b.set_u16(at + 2 * k, 0);
			}
		}
		if(bad) fixes->push_back(fix);
	}
	for_each_chunk(b, faces + nfaces * 8, end, [&](unsigned id, uint64_t at, uint64_t) {
		if(id != CHUNK_MAT_GROUP) return;
		uint64_t p = at + 6;
		while(p < at + 6 + 64 && b.u8(p)) p++;
		unsigned count = b.u16(p + 1);
		for(unsigned i = 0; i < count; i++) {
			if(b.u16(p + 3 + 2 * i) >= nfaces) {
				warning("%s: mesh \"%s\": a material group names faces past its %u faces; "
						"it is ignored", fname, mesh.c_str(), nfaces);
				b.set_u16(at, CHUNK_IGNORED);
				break;
			}
		}
	});
}

void check_meshes(Bytes &b, uint64_t begin, uint64_t end, const std::string &name,
		std::vector<FaceFix> *fixes, const char *fname)
{
	for_each_chunk(b, begin, end, [&](unsigned id, uint64_t start, uint64_t stop) {
		switch(id) {
		case CHUNK_MAIN:
		case CHUNK_MLIB:
		case CHUNK_PRJ:
		case CHUNK_MDATA:
			check_meshes(b, start + 6, stop, name, fixes, fname);
			break;
		case CHUNK_NAMED_OBJECT: {
			uint64_t p = start + 6;
			std::string obj;
			while(p < stop && b.u8(p) && obj.size() < 64) obj += (char)b.u8(p++);
			check_meshes(b, p + 1, stop, obj, fixes, fname);
			break;
		}
		case CHUNK_TRI_OBJECT: {
			// lib3ds takes the last point list.
			unsigned points = 0;
			for_each_chunk(b, start + 6, stop, [&](unsigned cid, uint64_t cstart, uint64_t) {
				if(cid == CHUNK_POINT_ARRAY) points = b.u16(cstart + 6);
			});
			for_each_chunk(b, start + 6, stop, [&](unsigned cid, uint64_t cstart, uint64_t cstop) {
				if(cid == CHUNK_FACE_ARRAY) check_faces(b, cstart, cstop, name, points, fixes, fname);
			});
			break;
		}
		default:
			break;
		}
	});
}

// lib3ds files a node under its parent by id and recurses without end on a
// node that names itself as its parent; such a node is put at the top here,
// as the conversion does with any node that would be its own ancestor. A
// node without a header has parent 0 in lib3ds; when that is itself, the
// node (which has no name either) is left out. Without an id chunk a node's
// id is its number in the file or 0; both are taken as its own.
void check_nodes(Bytes &b, uint64_t begin, uint64_t end, const char *fname)
{
	unsigned number = 0;
	for_each_chunk(b, begin, end, [&](unsigned id, uint64_t start, uint64_t stop) {
		if(id == CHUNK_MAIN || id == CHUNK_MLIB || id == CHUNK_PRJ || id == CHUNK_KFDATA) {
			check_nodes(b, start + 6, stop, fname);
			return;
		}
		if(id < 0xb001 || id > 0xb007) return;
		std::vector<unsigned> own_ids = {number++, 0};
		std::vector<uint64_t> parents;
		for_each_chunk(b, start + 6, stop, [&](unsigned cid, uint64_t cstart, uint64_t cstop) {
			if(cid == CHUNK_NODE_ID) {
				own_ids.assign(1, b.u16(cstart + 6));
			} else if(cid == CHUNK_NODE_HDR) {
				uint64_t p = cstart + 6;
				while(p < cstop && p < cstart + 6 + 64 && b.u8(p)) p++;
				parents.push_back(p + 5);  // past the name's end and two flag words
			}
		});
		bool own = false;
		for(unsigned oid : own_ids) own = own || oid == 0;
		if(parents.empty() && own) {
			warning("%s: a node without a header is left out", fname);
			b.set_u16(start, CHUNK_IGNORED);
			return;
		}
		for(uint64_t at : parents) {
			unsigned parent = b.u16(at);
			for(unsigned oid : own_ids) {
				if(parent == oid && parent != NO_PARENT) {
					warning("%s: node %u names itself as its parent; it is put at the top", fname, oid);
					b.set_u16(at, NO_PARENT);
					break;
				}
			}
		}
	});
}

// The whole file read into memory; false when it cannot be read.
bool read_file(const char *fname, std::vector<unsigned char> *data)
{
	FILE *fp = fopen(fname, "rb");
	if(!fp) return false;
	unsigned char buf[65536];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) {
		data->insert(data->end(), buf, buf + n);
	}
	bool ok = !ferror(fp);
	fclose(fp);
	return ok;
}

// lib3ds_file_load on a stream that cannot make lib3ds hang; null when
// the file cannot be read or its chunks do not hold together (logged).
Lib3dsFile *load_3ds(const char *fname)
{
	MemStream ms;
	if(!read_file(fname, &ms.data)) return 0;
	ms.budget = 64 * (unsigned long)ms.data.size() + 4096;

	std::vector<FaceFix> fixes;
	Bytes bytes = {ms.data};
	check_meshes(bytes, 0, ms.data.size(), "", &fixes, fname);
	check_nodes(bytes, 0, ms.data.size(), fname);

	Lib3dsIo *io = lib3ds_io_new(&ms, ms_error, ms_seek, ms_tell, ms_read, ms_write);
	Lib3dsFile *file = io ? lib3ds_file_new() : 0;
	bool ok = file && lib3ds_file_read(file, io) && !ms.failed;
	while(!ok && io && !ms.open_ends.empty()) {
		Lib3dsChunk c;
		memset(&c, 0, sizeof c);
		c.end = ms.open_ends.back();
		lib3ds_chunk_read_end(&c, io);  // pops through the seek
	}
	if(io) lib3ds_io_free(io);
	if(ok) {
		for(const FaceFix &fix : fixes) {
			Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(file, fix.mesh.c_str());
			if(mesh && fix.face < mesh->faces) {
				memcpy(mesh->faceL[fix.face].points, fix.corners, sizeof fix.corners);
			}
		}
	}
	if(ok && ms.moved_corners) {
		warning("%s: %lu face corners name points their mesh does not have; "
				"they were pointed at the mesh's first point", fname, ms.moved_corners);
	}
	if(!ok && file) {
		if(ms.failed) error("%s: broken 3ds file: its chunk sizes make it read without end", fname);
		lib3ds_file_free(file);
		file = 0;
	}
	return file;
}

// The directory's entry whose name equals name ignoring case, the
// lowercased spelling preferred, then the first in byte order.
bool find_entry_any_case(const std::string &dir, const std::string &name, std::string *entry)
{
	DIR *d = opendir(dir.empty() ? "." : dir.c_str());
	if(!d) return false;
	std::string lower = name, best;
	for(char &c : lower) c = (char)tolower((unsigned char)c);
	while(struct dirent *ent = readdir(d)) {
		if(strcasecmp(ent->d_name, name.c_str()) != 0) continue;
		if(ent->d_name == lower || best.empty() || (best != lower && ent->d_name < best)) {
			best = ent->d_name;
		}
	}
	closedir(d);
	if(best.empty()) return false;
	*entry = best;
	return true;
}

// The path relative to dir (which is empty or ends in "/") of the file
// called name, each part of it matched exactly when such an entry exists
// and else ignoring case. False when there is no such file.
bool find_file_any_case(const std::string &dir, const std::string &name, std::string *found)
{
	struct stat st;
	if(stat((dir + name).c_str(), &st) == 0) {
		*found = name;
		return true;
	}
	std::string path;
	size_t start = 0;
	for(;;) {
		size_t slash = name.find('/', start);
		std::string part = name.substr(start, slash == std::string::npos ? slash : slash - start);
		std::string entry = part;
		if(!part.empty() && stat((dir + path + part).c_str(), &st) != 0 &&
				!find_entry_any_case(dir + path, part, &entry)) {
			return false;
		}
		path += entry;
		if(slash == std::string::npos) break;
		path += '/';
		start = slash + 1;
	}
	*found = path;
	return true;
}

}  // namespace

void set_scene_data_path(const char *dir)
{
	if(!dir || !*dir) {
		data_path[0] = 0;
		return;
	}
	snprintf(data_path, sizeof data_path, "%s", dir);
	size_t len = strlen(data_path);
	if(data_path[len - 1] != '/' && len + 1 < sizeof data_path) {
		data_path[len] = '/';
		data_path[len + 1] = 0;
	}
}

const char *tex_path(const char *name)
{
	static char texpath[PATH_BUF_SIZE];

	if(!name || !*name) return 0;

	// 3DS files carry the modeller's DOS path; only the file name counts.
	const char *base = strrchr(name, '\\');
	base = base ? base + 1 : name;

	// 3D Studio wrote names in capitals and other tools keep the case of
	// the file, so the name is looked up as written, then in any case; a
	// file not found under any case keeps the lowercased name. The data
	// directory is ours and kept as it is.
	std::string found;
	if(!find_file_any_case(data_path, base, &found)) {
		found = base;
		for(char &c : found) c = (char)tolower((unsigned char)c);
	}
	snprintf(texpath, sizeof texpath, "%s%s", data_path, found.c_str());
	return texpath;
}

Scene *load_scene(const char *file)
{
	note_file_use(file);
	Lib3dsFile *file3ds = file ? load_3ds(file) : 0;
	if(!file3ds) {
		error("%s: could not load %s", "load_scene", file ? file : "(null)");
		return 0;
	}
	lib3ds_file_eval(file3ds, 0);

	Scene *scene = new Scene;
	load_objects(file3ds, scene, file);
	load_lights(file3ds, scene, file);
	load_cameras(file3ds, scene, file);
	link_hierarchy(file3ds, scene, file);

	lib3ds_file_free(file3ds);
	return scene;
}

TriMesh *load_mesh(const char *file, const char *name)
{
	if(!file) return 0;
	note_file_use(file);

	Lib3dsFile *file3ds = name ? load_3ds(file) : 0;
	if(!file3ds) {
		return load_mesh_ply(file);
	}
	lib3ds_file_eval(file3ds, 0);

	Scene scene;
	load_objects(file3ds, &scene, file);
	lib3ds_file_free(file3ds);

	Object *obj = scene.get_object(name);
	return obj ? new TriMesh(obj->get_mesh()) : 0;
}
