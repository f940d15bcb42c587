/*
 * Reads and writes the curve text format through stdio. load_curve opens the file and hands it to
 * read_curve, which takes the magic, name, type and count lines in order through read_line, then
 * one parse_point per control point. Once the curve object exists, any later failure deletes it
 * before returning null. save_curve names the type through type_name's dynamic casts before
 * opening the file, and checks both the stream and the close.
 */
#include "gfx/curve_file.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "common/file_use.h"
#include "common/log.h"

namespace {

const char *const magic = "curve_quelmar";

enum LineStatus { LINE_OK, LINE_EOF, LINE_TOO_LONG };

// Lines are at most 254 characters plus the line feed. The line is returned
// without its line feed; *newline tells whether it had one (the last line
// of a file may not).
struct Line {
	char text[256];
	bool newline;
};

LineStatus read_line(FILE *fp, Line *line)
{
	line->text[0] = 0;
	line->newline = false;
	// fgets stores at most 255 characters, so a line without a line feed in the buffer either ends
	// the file or runs past 254 characters.
	if(!fgets(line->text, sizeof line->text, fp)) {
		return LINE_EOF;
	}
	size_t len = strlen(line->text);
	if(len && line->text[len - 1] == '\n') {
		line->text[len - 1] = 0;
		line->newline = true;
		return LINE_OK;
	}
	if(feof(fp)) {
		return LINE_OK;
	}
	int c;
	// Drops the rest of an overlong line, leaving the stream at the start of the next one.
	while((c = fgetc(fp)) != EOF && c != '\n') {
	}
	return LINE_TOO_LONG;
}

// The line without a trailing carriage return, for messages.
std::string printable(const Line &line)
{
	std::string s = line.text;
	if(!s.empty() && s[s.size() - 1] == '\r') {
		s.erase(s.size() - 1);
	}
	return s;
}

bool starts_number(char c)
{
	return c == '-' || c == '.' || isdigit((unsigned char)c);
}

// Three numbers separated by single blanks, each starting with '-', '.' or
// a digit; the second is read from just after the first blank, the third
// from just after the next one.
bool parse_point(const char *text, Vector3 *p)
{
	const char *field[3];
	field[0] = text;
	for(int i = 1; i < 3; i++) {
		// Example: "1 2 3" gives fields "1 2 3", "2 3" and "3", and strtod stops at each blank. In
		// "1  2 3", the second field starts with a blank, which starts_number refuses.
		const char *blank = strchr(field[i - 1], ' ');
		if(!blank) {
			return false;
		}
		field[i] = blank + 1;
	}
	float v[3];
	for(int i = 0; i < 3; i++) {
		if(!starts_number(*field[i])) {
			return false;
		}
		v[i] = (float)strtod(field[i], 0);
		// Catches -inf, -nan and overflow such as 1e999, which pass the first-character check.
		if(!isfinite(v[i])) {
			return false;
		}
	}
	*p = Vector3(v[0], v[1], v[2]);
	return true;
}

Curve *read_curve(FILE *fp, const char *path)
{
	Line line;
	LineStatus status = read_line(fp, &line);
	// Needs an exact match ending in a line feed, so a CR LF file or one holding only the magic
	// word is refused.
	if(status != LINE_OK || !line.newline || strcmp(line.text, magic) != 0) {
		error("load_curve failed, %s is not a curve file", path);
		return 0;
	}

	if(read_line(fp, &line) == LINE_TOO_LONG) {
		error("load_curve failed, %s: the name line is longer than 254 characters", path);
		return 0;
	}
	std::string name = line.text;

	status = read_line(fp, &line);
	Curve *curve = 0;
	if(status == LINE_OK && line.newline) {
		if(strcmp(line.text, "bspline") == 0) {
			curve = new BSpline;
		} else if(strcmp(line.text, "catmullrom") == 0) {
			curve = new CatmullRomSpline;
		}
	}
	if(!curve) {
		error("unsupported curve type (%s) or not a curve file", printable(line).c_str());
		return 0;
	}
	curve->name = name;

	status = read_line(fp, &line);
	// Only the first character is checked; strtol then reads every digit that follows, so "3abc"
	// counts 3, and 0 gives a curve with no points.
	if(status != LINE_OK || !isdigit((unsigned char)line.text[0])) {
		error("load_curve failed, %s is not a valid curve file (count: %s)", path,
				printable(line).c_str());
		delete curve;
		return 0;
	}
	long count = strtol(line.text, 0, 10);

	long got = 0;
	// Ends at the first missing, overlong or malformed line; lines after the counted points are
	// never read.
	while(got < count) {
		Vector3 p;
		if(read_line(fp, &line) != LINE_OK || !parse_point(line.text, &p)) {
			break;
		}
		curve->add_control_point(p);
		got++;
	}
	if(got < count) {
		error("load_curve failed to read the data, %s is not a valid curve file", path);
		delete curve;
		return 0;
	}
	return curve;
}

const char *type_name(const Curve *curve)
{
	if(dynamic_cast<const BSpline*>(curve)) return "bspline";
	if(dynamic_cast<const CatmullRomSpline*>(curve)) return "catmullrom";
	if(dynamic_cast<const BezierSpline*>(curve)) return "bezier";
	if(dynamic_cast<const PolyLine*>(curve)) return "polyline";
	return 0;
}

}  // namespace

Curve *load_curve(const char *path)
{
	note_file_use(path);
	FILE *fp = fopen(path, "r");
	if(!fp) {
		error("failed to open file %s", path);
		return 0;
	}
	Curve *curve = read_curve(fp, path);
	fclose(fp);
	return curve;
}

bool save_curve(const char *path, const Curve *curve)
{
	if(!curve) {
		error("failed to save the curve to %s: no curve given", path);
		return false;
	}
	const char *name = curve->name.c_str();
	// Refused before opening, so that an existing file is not destroyed.
	const char *type = type_name(curve);
	if(!type) {
		error("unknown spline type, save failed %s", name);
		return false;
	}

	FILE *fp = fopen(path, "w");
	if(!fp) {
		error("failed to save the curve %s (%s: %s)", name, path, strerror(errno));
		return false;
	}

	const std::vector<Vector3> &points = curve->get_control_points();
	fprintf(fp, "%s\n%s\n%s\n%d\n", magic, name, type, (int)points.size());
	for(size_t i = 0; i < points.size(); i++) {
		// %f keeps six decimals, so a save and load round trip rounds each coordinate to 0.000001.
		fprintf(fp, "%f %f %f\n", points[i].x, points[i].y, points[i].z);
	}

	// ferror has to be read before fclose ends the stream. A write error keeps its own errno even
	// when the close also fails.
	bool failed = ferror(fp) != 0;
	int err = errno;
	if(fclose(fp) != 0 && !failed) {
		failed = true;
		err = errno;
	}
	if(failed) {
		error("failed to save the curve %s (%s: %s)", name, path, strerror(err));
		remove(path);
		return false;
	}
	return true;
}
