#include "quelmar/ply.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/log.h"

namespace {

enum Format { FMT_ASCII = 0, FMT_BINARY_LE = 1, FMT_BINARY_BE = 2 };
enum PropType { PROP_FLOAT = 0, PROP_INT8 = 1, PROP_INT16 = 2, PROP_INT32 = 3, PROP_LIST = 4 };
enum ElemType { ELEM_OTHER = 0, ELEM_VERTEX = 1, ELEM_FACE = 2 };

const int UNKNOWN_PROP = -1;

// Header keywords in the order they are searched.
const struct {
	const char *keyword;
	PropType type;
} prop_match[] = {
	{"float", PROP_FLOAT}, {"float32", PROP_FLOAT},
	{"char", PROP_INT8}, {"uchar", PROP_INT8}, {"int8", PROP_INT8}, {"uint8", PROP_INT8},
	{"int16", PROP_INT16}, {"uint16", PROP_INT16},
	{"int", PROP_INT32}, {"int32", PROP_INT32}, {"uint", PROP_INT32}, {"uint32", PROP_INT32},
	{"list", PROP_LIST}
};

// Bits per type; a list takes the size of its count type.
const int prop_size[] = {32, 8, 16, 32, 0};

struct Property {
	std::string name;  // not needed: left empty
	int type;
	int list_type;
	int size;          // bits; 0 for a type we cannot read
};

struct Element {
	ElemType type;
	unsigned long count;
	std::vector<Property> properties;
};

struct Ply {
	Format format;
	std::vector<Element> elements;
	FILE *file;
	long data_offset;  // just after "end_header"; 0 if the header never ended
};

// The path being read, for the messages of the header parser.
const char *ply_filename;

int match_prop_type(const char *keyword)
{
	for(size_t i = 0; i < sizeof prop_match / sizeof *prop_match; i++) {
		if(strcmp(keyword, prop_match[i].keyword) == 0) return prop_match[i].type;
	}
	return UNKNOWN_PROP;
}

int type_size(int type)
{
	return type == UNKNOWN_PROP ? 0 : prop_size[type];
}

// One whole line, however long, without its newline. False at the end of
// the file when nothing was left to read.
bool read_line(FILE *file, std::string *line)
{
	line->clear();
	char buf[256];
	while(fgets(buf, sizeof buf, file)) {
		line->append(buf);
		if(!line->empty() && (*line)[line->size() - 1] == '\n') {
			line->erase(line->size() - 1);
			return true;
		}
	}
	return !line->empty();
}

// Splits at blanks, tabs and newlines (a carriage return is part of a
// token).
std::vector<std::string> tokenize(const std::string &line)
{
	std::vector<std::string> tokens;
	size_t pos = 0;
	while(pos < line.size()) {
		size_t start = line.find_first_not_of(" \t\n", pos);
		if(start == std::string::npos) break;
		size_t end = line.find_first_of(" \t\n", start);
		if(end == std::string::npos) end = line.size();
		tokens.push_back(line.substr(start, end - start));
		pos = end;
	}
	return tokens;
}

// Reads the property lines that follow an element line. False, after
// logging the cause, on a malformed one.
bool read_properties(FILE *file, Element *elem)
{
	std::string line;
	for(;;) {
		int c = fgetc(file);
		if(c != EOF) ungetc(c, file);
		if(c != 'p') return true;

		if(!read_line(file, &line)) {
			error("ply(%s): unexpected end of file while reading element properties", ply_filename);
			return false;
		}
		std::vector<std::string> tok = tokenize(line);
		if(tok.empty() || tok[0] != "property") {
			error("ply(%s): looking for \"propery\", got \"%s\"", ply_filename,
					tok.empty() ? "NULL" : tok[0].c_str());
			return false;
		}
		if(tok.size() < 2) {
			error("ply(%s): invalid property entry, no type specified", ply_filename);
			return false;
		}

		Property prop;
		prop.type = match_prop_type(tok[1].c_str());
		prop.list_type = UNKNOWN_PROP;
		prop.size = type_size(prop.type);
		const std::string *type_token = &tok[1];
		if(prop.type == PROP_LIST) {
			if(tok.size() < 3) {
				error("ply(%s): invalid property entry, no list subtype specified", ply_filename);
				return false;
			}
			prop.list_type = match_prop_type(tok[2].c_str());
			prop.size = type_size(prop.list_type);
			type_token = &tok[2];
		}
		if(prop.size == 0) {
			error("ply(%s): unknown property type \"%s\"", ply_filename, type_token->c_str());
			return false;
		}
		elem->properties.push_back(prop);
	}
}

// The header of the open file as a new Ply, or null after logging the
// cause. Reaching the end of the file returns what was collected, with
// data offset 0.
Ply *read_header(FILE *file)
{
	rewind(file);

	Ply *ply = new Ply;
	ply->format = FMT_ASCII;
	ply->file = file;
	ply->data_offset = 0;
	bool seen_vertex = false, seen_face = false;

	std::string line;
	while(read_line(file, &line)) {
		std::vector<std::string> tok = tokenize(line);
		if(tok.empty()) continue;

		if(tok[0] == "format") {
			if(tok.size() >= 2 && tok[1] == "ascii") {
				ply->format = FMT_ASCII;
			} else if(tok.size() >= 2 && tok[1] == "binary_little_endian") {
				ply->format = FMT_BINARY_LE;
			} else if(tok.size() >= 2 && tok[1] == "binary_big_endian") {
				ply->format = FMT_BINARY_BE;
			} else {
				error("ply(%s): invalid format field", ply_filename);
				delete ply;
				return 0;
			}

		} else if(tok[0] == "element") {
			if(tok.size() < 2) {
				warning("ply(%s): invalid element definition", ply_filename);
				continue;
			}
			if(tok.size() < 3 || !isdigit((unsigned char)tok[2][0])) {
				error("ply(%s): element not followed by a count", ply_filename);
				delete ply;
				return 0;
			}

			Element elem;
			elem.count = strtoul(tok[2].c_str(), 0, 10);
			if(tok[1] == "vertex") {
				elem.type = ELEM_VERTEX;
				seen_vertex = true;
			} else if(tok[1] == "face") {
				elem.type = ELEM_FACE;
				seen_face = true;
			} else {
				elem.type = ELEM_OTHER;
			}
			if(!read_properties(file, &elem)) {
				delete ply;
				return 0;
			}
			ply->elements.push_back(elem);

		} else if(tok[0] == "end_header") {
			if(!seen_vertex || !seen_face) {
				error("ply(%s): some important element is unspecified (vertex or face list)",
						ply_filename);
				delete ply;
				return 0;
			}
			ply->data_offset = ftell(file);
			return ply;
		}
		// Anything else (the magic line, comments, obj_info) is ignored.
	}
	return ply;
}

// Positions the file at the first data line of the first element of that
// type; null when there is none, or after logging that the data is binary.
Element *seek_elem(Ply *ply, ElemType type)
{
	fseek(ply->file, ply->data_offset, SEEK_SET);
	if(ply->format != FMT_ASCII) {
		error("ply(%s): seek failed, binary ply loading not implemented yet", ply_filename);
		return 0;
	}

	std::string line;
	for(size_t i = 0; i < ply->elements.size(); i++) {
		Element *elem = &ply->elements[i];
		if(elem->type == type) return elem;
		// A count beyond the end of the file stops at the end, not after
		// billions of failed reads.
		for(unsigned long k = 0; k < elem->count && read_line(ply->file, &line); k++) {
		}
	}
	return 0;
}

// Reads the vertex element's lines. False after logging the cause.
bool read_vertices(Ply *ply, const char *path, std::vector<Vertex> *verts)
{
	Element *elem = seek_elem(ply, ELEM_VERTEX);
	if(!elem) {
		error("ply(%s): failed to locate vertex data", path);
		return false;
	}
	if(elem->properties.size() < 3 || elem->properties[0].type != PROP_FLOAT ||
			elem->properties[1].type != PROP_FLOAT || elem->properties[2].type != PROP_FLOAT) {
		error("ply(%s): weird vertex format, didn't find 3 floats", path);
		return false;
	}
	if(ply->format != FMT_ASCII && elem->count) {
		error("ply(%s): sorry binary ply loading not implemented yet", path);
		return false;
	}

	std::string line;
	for(unsigned long i = 0; i < elem->count; i++) {
		std::vector<std::string> tok;
		if(read_line(ply->file, &line)) tok = tokenize(line);
		if(tok.size() < 3) {
			error("ply(%s): vertex data loading failed, format inconsistent", path);
			return false;
		}
		Vertex v;
		v.pos = Vector3((float)strtod(tok[0].c_str(), 0), (float)strtod(tok[1].c_str(), 0),
				-(float)strtod(tok[2].c_str(), 0));
		verts->push_back(v);
	}
	return true;
}

// Reads the face element's lines into triangles, quads split in two. False
// after logging the cause.
bool read_faces(Ply *ply, const char *path, unsigned long vcount, std::vector<Triangle> *tris)
{
	Element *elem = seek_elem(ply, ELEM_FACE);
	if(!elem) {
		error("ply(%s): failed to locate face data", path);
		return false;
	}
	if(elem->properties.empty() || elem->properties[0].type != PROP_LIST) {
		error("ply(%s): weird face format, didn't find an index list", path);
		return false;
	}
	if(ply->format != FMT_ASCII && elem->count) {
		error("ply(%s): sorry binary ply loading not implemented yet", path);
		return false;
	}

	std::string line;
	for(unsigned long i = 0; i < elem->count; i++) {
		std::vector<std::string> tok;
		if(read_line(ply->file, &line)) tok = tokenize(line);
		if(tok.empty()) {
			error("ply(%s): inconsistent face list data", path);
			return false;
		}
		long n = strtol(tok[0].c_str(), 0, 10);
		if(n != 3 && n != 4) {
			error("ply(%s): only triangles and quads are supported", path);
			return false;
		}
		if((long)tok.size() < n + 1) {
			error("ply(%s): inconsistent face list data", path);
			return false;
		}

		uint32_t idx[4];
		for(long k = 0; k < n; k++) {
			const char *text = tok[k + 1].c_str();
			char *end;
			long val = strtol(text, &end, 10);
			if(end == text || val < 0 || (unsigned long)val >= vcount) {
				error("ply(%s): face %lu names vertex \"%s\", but there are only %lu vertices",
						path, i, text, vcount);
				return false;
			}
			idx[k] = (uint32_t)val;
		}
		tris->push_back(Triangle(idx[0], idx[1], idx[2]));
		if(n == 4) tris->push_back(Triangle(idx[0], idx[2], idx[3]));
	}
	return true;
}

}  // namespace

bool file_is_ply(FILE *file)
{
	rewind(file);
	char sig[5] = {0};
	size_t got = fread(sig, 1, 4, file);
	return got == 4 && memcmp(sig, "ply\n", 4) == 0;
}

TriMesh *load_mesh_ply(const char *path)
{
	FILE *file = fopen(path, "r");
	if(!file) return 0;
	if(!file_is_ply(file)) {
		fclose(file);
		return 0;
	}

	ply_filename = path;
	Ply *ply = read_header(file);
	std::vector<Vertex> verts;
	std::vector<Triangle> tris;
	bool ok = ply && read_vertices(ply, path, &verts) &&
		read_faces(ply, path, verts.size(), &tris);
	delete ply;
	ply_filename = 0;
	fclose(file);
	if(!ok) return 0;

	// A spare element each keeps the pointers non-null for an empty mesh.
	unsigned long vcount = verts.size(), tcount = tris.size();
	verts.push_back(Vertex());
	tris.push_back(Triangle());
	TriMesh *mesh = new TriMesh(verts.data(), vcount, tris.data(), tcount);
	mesh->calculate_normals();
	return mesh;
}
