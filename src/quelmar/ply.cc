#include "quelmar/ply.h"

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include <string>
#include <vector>

#include "common/log.h"

namespace {

enum Format { FMT_ASCII = 0, FMT_BINARY_LE = 1, FMT_BINARY_BE = 2 };
enum PropType {
	PROP_FLOAT = 0, PROP_INT8 = 1, PROP_INT16 = 2, PROP_INT32 = 3, PROP_LIST = 4, PROP_DOUBLE = 5
};

// How a value is stored in a binary file.
enum Scalar {
	S_NONE, S_INT8, S_UINT8, S_INT16, S_UINT16, S_INT32, S_UINT32, S_FLOAT32, S_FLOAT64
};
enum ElemType { ELEM_OTHER = 0, ELEM_VERTEX = 1, ELEM_FACE = 2 };

const int UNKNOWN_PROP = -1;

// Header keywords in the order they are searched.
const struct {
	const char *keyword;
	PropType type;
	Scalar scalar;
} prop_match[] = {
	{"float", PROP_FLOAT, S_FLOAT32}, {"float32", PROP_FLOAT, S_FLOAT32},
	{"char", PROP_INT8, S_INT8}, {"uchar", PROP_INT8, S_UINT8},
	{"int8", PROP_INT8, S_INT8}, {"uint8", PROP_INT8, S_UINT8},
	{"short", PROP_INT16, S_INT16}, {"ushort", PROP_INT16, S_UINT16},
	{"int16", PROP_INT16, S_INT16}, {"uint16", PROP_INT16, S_UINT16},
	{"int", PROP_INT32, S_INT32}, {"int32", PROP_INT32, S_INT32},
	{"uint", PROP_INT32, S_UINT32}, {"uint32", PROP_INT32, S_UINT32},
	{"double", PROP_DOUBLE, S_FLOAT64}, {"float64", PROP_DOUBLE, S_FLOAT64},
	{"list", PROP_LIST, S_NONE}
};

// Bits per type; a list takes the size of its count type.
const int prop_size[] = {32, 8, 16, 32, 0, 64};

struct Property {
	std::string name;  // not needed: left empty
	int type;
	int list_type;
	int size;          // bits; 0 for a type we cannot read
	Scalar scalar;     // of the value, or of a list's count
	Scalar item;       // of a list's items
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

Scalar match_scalar(const char *keyword)
{
	for(size_t i = 0; i < sizeof prop_match / sizeof *prop_match; i++) {
		if(strcmp(keyword, prop_match[i].keyword) == 0) return prop_match[i].scalar;
	}
	return S_NONE;
}

int type_size(int type)
{
	return type == UNKNOWN_PROP ? 0 : prop_size[type];
}

int scalar_bytes(Scalar s)
{
	static const int bytes[] = {0, 1, 1, 2, 2, 4, 4, 4, 8};
	return bytes[s];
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

// Splits at blanks, tabs, carriage returns and newlines (files written on
// Windows end their lines with a carriage return).
std::vector<std::string> tokenize(const std::string &line)
{
	std::vector<std::string> tokens;
	size_t pos = 0;
	while(pos < line.size()) {
		size_t start = line.find_first_not_of(" \t\r\n", pos);
		if(start == std::string::npos) break;
		size_t end = line.find_first_of(" \t\r\n", start);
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
		prop.scalar = match_scalar(tok[1].c_str());
		prop.item = S_NONE;
		const std::string *type_token = &tok[1];
		if(prop.type == PROP_LIST) {
			if(tok.size() < 3) {
				error("ply(%s): invalid property entry, no list subtype specified", ply_filename);
				return false;
			}
			prop.list_type = match_prop_type(tok[2].c_str());
			prop.size = type_size(prop.list_type);
			prop.scalar = match_scalar(tok[2].c_str());
			type_token = &tok[2];
			if(prop.list_type == PROP_LIST) prop.size = 0;
			// Needed to read binary data only; a text file may leave it out.
			if(tok.size() >= 4) prop.item = match_scalar(tok[3].c_str());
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
				error("ply(%s): some important element is unspecified (vertex or face list): %s",
						ply_filename, !seen_vertex ? "there are no vertices" :
						"there are no faces; a point cloud is not a mesh");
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

// A list item of a text file; not a number (so that no index check
// passes) when the token is not one.
double list_item(const std::string &tok)
{
	char *end;
	double v = strtod(tok.c_str(), &end);
	return end == tok.c_str() ? NAN : v;
}

// Reads the rows of the elements, one row at a time: each property's
// values (one for a scalar, the items of a list) as numbers. A text row is
// one line, of which the properties take as many values as there are; a
// binary row is exactly its properties' bytes.
class RowReader {
public:
	RowReader(Ply *ply, const char *path) : ply_(ply), path_(path) {}

	// Reads the next row of elem into values (values[i] for property i,
	// fewer when a text line ends early). False at the end of the file or,
	// after logging the cause, on binary data that cannot be read.
	bool read(const Element &elem, std::vector<std::vector<double>> *values)
	{
		values->assign(elem.properties.size(), std::vector<double>());
		if(ply_->format == FMT_ASCII) return read_text(elem, values);
		for(size_t i = 0; i < elem.properties.size(); i++) {
			const Property &prop = elem.properties[i];
			double v;
			if(!read_binary(prop.scalar, &v)) return false;
			if(prop.type != PROP_LIST) {
				(*values)[i].push_back(v);
				continue;
			}
			if(prop.item == S_NONE) {
				error("ply(%s): a list property has no item type that binary data can be read with",
						path_);
				return false;
			}
			// A count read as a negative or huge number: the file ends long
			// before its items, so the read below stops at the end.
			double n = v < 0 ? 0 : v;
			for(double k = 0; k < n; k++) {
				if(!read_binary(prop.item, &v)) return false;
				(*values)[i].push_back(v);
			}
		}
		return true;
	}

private:
	bool read_text(const Element &elem, std::vector<std::vector<double>> *values)
	{
		if(!read_line(ply_->file, &line_)) return false;
		std::vector<std::string> tok = tokenize(line_);
		size_t t = 0;
		for(size_t i = 0; i < elem.properties.size() && t < tok.size(); i++) {
			double v = strtod(tok[t++].c_str(), 0);
			if(elem.properties[i].type != PROP_LIST) {
				(*values)[i].push_back(v);
				continue;
			}
			// The count is bounded by the tokens left, so a huge or broken
			// one never reaches a conversion it cannot survive.
			double count = v > 0 ? fmin(v, (double)tok.size()) : 0;
			for(long k = 0; k < (long)count && t < tok.size(); k++) {
				(*values)[i].push_back(list_item(tok[t++]));
			}
			// A short list keeps its count as the first value.
			(*values)[i].insert((*values)[i].begin(), v);
		}
		return true;
	}

	bool read_binary(Scalar type, double *v)
	{
		unsigned char b[8];
		int n = scalar_bytes(type);
		if(fread(b, 1, n, ply_->file) != (size_t)n) return false;
		if(ply_->format == FMT_BINARY_BE) {
			for(int i = 0; i < n / 2; i++) std::swap(b[i], b[n - 1 - i]);
		}
		uint16_t u16;
		uint32_t u32;
		uint64_t u64;
		float f;
		double d;
		switch(type) {
		case S_INT8: *v = (int8_t)b[0]; break;
		case S_UINT8: *v = b[0]; break;
		case S_INT16: memcpy(&u16, b, 2); *v = (int16_t)u16; break;
		case S_UINT16: memcpy(&u16, b, 2); *v = u16; break;
		case S_INT32: memcpy(&u32, b, 4); *v = (int32_t)u32; break;
		case S_UINT32: memcpy(&u32, b, 4); *v = u32; break;
		case S_FLOAT32: memcpy(&f, b, 4); *v = f; break;
		case S_FLOAT64: memcpy(&u64, b, 8); memcpy(&d, &u64, 8); *v = d; break;
		default: return false;
		}
		return true;
	}

	Ply *ply_;
	const char *path_;
	std::string line_;
};

// Positions the file at the first row of the first element of that type,
// reading past the rows of the elements before it; null when there is
// none.
Element *seek_elem(Ply *ply, RowReader *rows, ElemType type)
{
	fseek(ply->file, ply->data_offset, SEEK_SET);
	std::vector<std::vector<double>> values;
	for(size_t i = 0; i < ply->elements.size(); i++) {
		Element *elem = &ply->elements[i];
		if(elem->type == type) return elem;
		// A binary row of no properties takes no bytes: there is nothing to
		// read past, however many rows the header claims.
		if(ply->format != FMT_ASCII && elem->properties.empty()) continue;
		// A count beyond the end of the file stops at the end, not after
		// billions of failed reads.
		for(unsigned long k = 0; k < elem->count && rows->read(*elem, &values); k++) {
		}
	}
	return 0;
}

// Reads the vertex element's rows. False after logging the cause.
bool read_vertices(Ply *ply, const char *path, std::vector<Vertex> *verts)
{
	RowReader rows(ply, path);
	Element *elem = seek_elem(ply, &rows, ELEM_VERTEX);
	if(!elem) {
		error("ply(%s): failed to locate vertex data", path);
		return false;
	}
	if(elem->properties.size() < 3 || elem->properties[0].type == PROP_LIST ||
			elem->properties[1].type == PROP_LIST || elem->properties[2].type == PROP_LIST) {
		error("ply(%s): weird vertex format, didn't find 3 numbers", path);
		return false;
	}

	std::vector<std::vector<double>> values;
	for(unsigned long i = 0; i < elem->count; i++) {
		if(!rows.read(*elem, &values) || values[2].empty()) {
			error("ply(%s): vertex data loading failed, format inconsistent (vertex %lu of %lu)",
					path, i, elem->count);
			return false;
		}
		Vertex v;
		v.pos = Vector3((float)values[0][0], (float)values[1][0], -(float)values[2][0]);
		verts->push_back(v);
	}
	return true;
}

// Reads the face element's rows into triangles, quads split in two. False
// after logging the cause.
bool read_faces(Ply *ply, const char *path, unsigned long vcount, std::vector<Triangle> *tris)
{
	RowReader rows(ply, path);
	Element *elem = seek_elem(ply, &rows, ELEM_FACE);
	if(!elem) {
		error("ply(%s): failed to locate face data", path);
		return false;
	}
	if(elem->properties.empty() || elem->properties[0].type != PROP_LIST) {
		error("ply(%s): weird face format, didn't find an index list", path);
		return false;
	}
	// Text lists come with their count first, binary ones without.
	size_t first = ply->format == FMT_ASCII ? 1 : 0;

	std::vector<std::vector<double>> values;
	for(unsigned long i = 0; i < elem->count; i++) {
		if(!rows.read(*elem, &values)) {
			error("ply(%s): inconsistent face list data: the file ends at face %lu of %lu",
					path, i, elem->count);
			return false;
		}
		if(values[0].size() < first) {
			error("ply(%s): inconsistent face list data (face %lu)", path, i);
			return false;
		}
		const std::vector<double> &list = values[0];
		double n = first ? list[0] : (double)list.size();
		if(n != 3 && n != 4) {
			error("ply(%s): only triangles and quads are supported", path);
			return false;
		}
		if(list.size() < first + (size_t)n) {
			error("ply(%s): inconsistent face list data (face %lu)", path, i);
			return false;
		}

		uint32_t idx[4];
		for(int k = 0; k < (int)n; k++) {
			double val = list[first + k];
			if(!(val >= 0) || val >= (double)vcount || val != (double)(unsigned long)val) {
				error("ply(%s): face %lu names vertex \"%.15g\", but there are only %lu vertices",
						path, i, val, vcount);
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
	size_t got = fread(sig, 1, 5, file);
	return (got >= 4 && memcmp(sig, "ply\n", 4) == 0) ||
		(got == 5 && memcmp(sig, "ply\r\n", 5) == 0);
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
