/*
 * Reads and writes a sync editor's XML project. expat calls start_element and end_element with a
 * Reader that follows the depth and the open container and appends tracks, keys and bookmarks to
 * the RocketProject. The first problem is stored with its line, and the parser is stopped. When a
 * track ends, its keys are sorted and duplicate rows are refused; after the parse, bookmarks are
 * sorted and deduplicated. format_rocket_project writes the same structure back with %g values,
 * and rocket_value rounds a value the same way.
 */
#include "sync/rocket_project.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <expat.h>

#include "common/log.h"
#include "common/whole_file.h"

namespace {

// The parse, as expat hands it over element by element.
struct Reader {
	XML_Parser parser;
	RocketProject *project;
	std::string why;   // the first problem, "" while there is none
	// Counts every open element, skipped ones included, so skip_below can find the matching close.
	int depth = 0;
	// 0 while not skipping.
	int skip_below = 0;  // inside an element this reader does not know, at this depth
	bool in_tracks = false, in_bookmarks = false, in_track = false;
	// In step with the open track's keys as read, so end_track can name a duplicate's line after
	// sorting.
	std::vector<unsigned long> key_lines;  // of the open track's keys

	// Only the first problem is kept. Stopping the parser makes XML_Parse fail, and
	// parse_rocket_project then keeps this message instead of expat's.
	void fail(const std::string &what)
	{
		if(!why.empty()) return;
		why = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + what;
		XML_StopParser(parser, XML_FALSE);
	}
};

const char *attribute(const char **attrs, const char *name)
{
	// expat passes attributes as name, value pairs ending in a null.
	for(int i = 0; attrs[i]; i += 2) {
		if(strcmp(attrs[i], name) == 0) return attrs[i + 1];
	}
	return 0;
}

// A whole number from 0 to max, digits alone.
bool parse_whole(const char *text, unsigned long max, unsigned long *out)
{
	// Digits only, so "-1", "+3", " 5" and "1e3" are refused. With at most ten digits, an
	// overflowing value comes back as ULONG_MAX and fails the max test.
	if(!text || !*text || strspn(text, "0123456789") != strlen(text) || strlen(text) > 10) return false;
	*out = strtoul(text, 0, 10);
	return *out <= max;
}

bool parse_row(Reader *r, const char *element, const char **attrs, uint32_t *row)
{
	const char *text = attribute(attrs, "row");
	unsigned long v;
	// Rows are signed 32-bit numbers in track files.
	if(!parse_whole(text, 0x7fffffff, &v)) {
		r->fail(std::string("<") + element + "> " + (text ? "row \"" + std::string(text) +
				"\" is not a row (a whole number from 0)" : "has no row"));
		return false;
	}
	*row = (uint32_t)v;
	return true;
}

void start_key(Reader *r, const char **attrs)
{
	SyncKey key;
	if(!parse_row(r, "key", attrs, &key.row)) return;
	const char *value = attribute(attrs, "value");
	char *end = 0;
	double v = value ? strtod(value, &end) : 0.0;
	// The whole text must be a number that is finite as a double and as a float. "1e40" passes as
	// a double but becomes infinite as a float, so it is refused.
	if(!value || end == value || *end || !isfinite(v) || !isfinite((float)v)) {
		r->fail(value ? "<key> value \"" + std::string(value) + "\" is not a finite number" : "<key> has no value");
		return;
	}
	key.value = (float)v;
	const char *interp = attribute(attrs, "interpolation");
	// A key without an interpolation gets SYNC_STEP; a given one must lie from 0 to
	// sync_interpolation_count - 1.
	unsigned long i = SYNC_STEP;
	if(interp && !parse_whole(interp, sync_interpolation_count - 1, &i)) {
		r->fail("<key> interpolation \"" + std::string(interp) + "\" is not 0 (step), 1 (linear), "
				"2 (smooth) or 3 (ramp)");
		return;
	}
	key.interpolation = (uint8_t)i;
	// tracks.back() exists, because keys are taken only while in_track, which is set just after a
	// track is pushed.
	r->project->tracks.back().keys.push_back(key);
	r->key_lines.push_back(XML_GetCurrentLineNumber(r->parser));
}

void XMLCALL start_element(void *data, const char *name, const char **attrs)
{
	Reader *r = (Reader*)data;
	// Incremented before the skip test, so end_element's decrement stays balanced inside skipped
	// subtrees.
	int depth = ++r->depth;
	if(r->skip_below) return;
	if(depth == 1) {
		if(strcmp(name, "sync") != 0) {
			r->fail("the root is <" + std::string(name) + ">, not <sync>: not a sync editor's project");
			return;
		}
		const char *rows = attribute(attrs, "rows");
		unsigned long v = 0;
		if(rows && !parse_whole(rows, 0x7fffffff, &v)) {
			r->fail("<sync> rows \"" + std::string(rows) + "\" is not a whole number");
			return;
		}
		// A root without rows gives 0.
		r->project->rows = (uint32_t)v;
	} else if(depth == 2 && strcmp(name, "tracks") == 0) {
		r->in_tracks = true;
	} else if(depth == 2 && strcmp(name, "bookmarks") == 0) {
		r->in_bookmarks = true;
	} else if(depth == 3 && r->in_tracks && strcmp(name, "track") == 0) {
		const char *track = attribute(attrs, "name");
		if(!track || !*track) {
			r->fail("<track> has no name");
			return;
		}
		r->project->tracks.push_back(RocketTrack{track, {}});
		r->in_track = true;
		r->key_lines.clear();
	} else if(depth == 4 && r->in_track && strcmp(name, "key") == 0) {
		start_key(r, attrs);
	} else if(depth == 3 && r->in_bookmarks && strcmp(name, "bookmark") == 0) {
		uint32_t row;
		if(parse_row(r, "bookmark", attrs, &row)) r->project->bookmarks.push_back(row);
	} else {
		// Something a later editor may write: passed over whole.
		r->skip_below = depth;
	}
}

// The open track's keys, sorted; two on one row are refused.
void end_track(Reader *r)
{
	RocketTrack &t = r->project->tracks.back();
	std::vector<size_t> order(t.keys.size());
	for(size_t i = 0; i < order.size(); i++) order[i] = i;
	std::stable_sort(order.begin(), order.end(), [&t](size_t a, size_t b) { return t.keys[a].row < t.keys[b].row; });
	std::vector<SyncKey> sorted;
	for(size_t k = 0; k < order.size(); k++) {
		if(k > 0 && t.keys[order[k]].row == t.keys[order[k - 1]].row) {
			size_t second = std::max(order[k], order[k - 1]);
			r->why = "line " + std::to_string(r->key_lines[second]) + ": track \"" + t.name +
					"\" has a second key on row " + std::to_string(t.keys[order[k]].row);
			XML_StopParser(r->parser, XML_FALSE);
			return;
		}
		sorted.push_back(t.keys[order[k]]);
	}
	t.keys = sorted;
}

void XMLCALL end_element(void *data, const char *name)
{
	Reader *r = (Reader*)data;
	// Post-decrement: depth is that of the element now closing.
	int depth = r->depth--;
	if(r->skip_below) {
		// Skipping ends when the element that began it closes.
		if(depth == r->skip_below) r->skip_below = 0;
		return;
	}
	if(depth == 3 && r->in_track && strcmp(name, "track") == 0) {
		r->in_track = false;
		end_track(r);
	} else if(depth == 2) {
		// Closing either container at depth 2 ends both flags.
		r->in_tracks = r->in_bookmarks = false;
	}
}

void append_escaped(std::string *out, const std::string &text)
{
	for(char c : text) {
		switch(c) {
		case '&': *out += "&amp;"; break;
		case '<': *out += "&lt;"; break;
		case '>': *out += "&gt;"; break;
		case '"': *out += "&quot;"; break;
		// Kept as they are: an attribute's own white space reads as spaces.
		case '\t': *out += "&#9;"; break;
		case '\n': *out += "&#10;"; break;
		case '\r': *out += "&#13;"; break;
		default: *out += c;
		}
	}
}

}  // namespace

bool parse_rocket_project(const std::string &text, RocketProject *project, std::string *why)
{
	*project = RocketProject();
	Reader r;
	r.parser = XML_ParserCreate(0);
	r.project = project;
	XML_SetUserData(r.parser, &r);
	XML_SetElementHandler(r.parser, start_element, end_element);
	// The whole text goes in one call, marked as final.
	bool parsed = XML_Parse(r.parser, text.data(), (int)text.size(), XML_TRUE) == XML_STATUS_OK;
	// expat's own message is used only when no handler has stored a problem.
	if(r.why.empty() && !parsed) {
		r.why = "line " + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ": " +
				XML_ErrorString(XML_GetErrorCode(r.parser));
	}
	XML_ParserFree(r.parser);
	if(!r.why.empty()) {
		*why = r.why;
		return false;
	}
	std::sort(project->bookmarks.begin(), project->bookmarks.end());
	project->bookmarks.erase(std::unique(project->bookmarks.begin(), project->bookmarks.end()),
			project->bookmarks.end());
	return true;
}

bool read_rocket_project(const std::string &path, RocketProject *project, std::string *why)
{
	std::string text;
	if(!read_file_whole(path, &text, why)) {
		*why = path + ": " + *why;
		return false;
	}
	if(!parse_rocket_project(text, project, why)) {
		*why = path + ": " + *why;
		return false;
	}
	return true;
}

float rocket_value(float value)
{
	char text[32];
	snprintf(text, sizeof text, "%g", value);
	// %g keeps six significant digits, so 0.123456789 becomes 0.123457, the same value
	// format_rocket_project writes and the reader reads back.
	return (float)strtod(text, 0);  // as the reader takes it
}

std::string format_rocket_project(const RocketProject &project)
{
	std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
	out += "<sync rows=\"" + std::to_string(project.rows) + "\">\n\t<tracks>\n";
	char value[32];
	for(const RocketTrack &t : project.tracks) {
		out += "\t\t<track name=\"";
		append_escaped(&out, t.name);
		if(t.keys.empty()) {
			// A track without keys is written as an empty element.
			out += "\"/>\n";
			continue;
		}
		out += "\">\n";
		for(const SyncKey &k : t.keys) {
			snprintf(value, sizeof value, "%g", k.value);
			out += "\t\t\t<key row=\"" + std::to_string(k.row) + "\" value=\"" + value +
					"\" interpolation=\"" + std::to_string(k.interpolation) + "\"/>\n";
		}
		out += "\t\t</track>\n";
	}
	out += "\t</tracks>\n\t<bookmarks>\n";
	for(uint32_t row : project.bookmarks) out += "\t\t<bookmark row=\"" + std::to_string(row) + "\"/>\n";
	out += "\t</bookmarks>\n</sync>\n";
	return out;
}

// Logs the reason and returns false when writing fails.
bool write_rocket_project(const std::string &path, const RocketProject &project)
{
	std::string why;
	if(write_file_whole(path, format_rocket_project(project), &why)) return true;
	error("%s", why.c_str());
	return false;
}
