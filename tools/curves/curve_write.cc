/*
 * Writes a list of 3D points as a text curve file: a tag line, the name, the type and the point
 * count, then one "x y z" line per point. Only the bspline and catmullrom types are accepted.
 */
#include "curve_write.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "image_write.h"

namespace {

// Values that print as zero are written as "0.000000", not "-0.000000".
double tidy(float v)
{
	return fabs(v) < 5e-7 ? 0.0 : v;
}

}  // namespace

bool write_curve_file(const char *path, const char *name, const char *type, const std::vector<CurvePoint> &points)
{
	if(strcmp(type, "bspline") != 0 && strcmp(type, "catmullrom") != 0) {
		fprintf(stderr, "%s: curve type \"%s\" would not load\n", path, type);
		return false;
	}
	if(!make_parent_dirs(path)) return false;
	// Binary mode: the loader refuses carriage returns.
	FILE *fp = fopen(path, "wb");
	if(!fp) {
		fprintf(stderr, "%s: cannot open for writing\n", path);
		return false;
	}
	fprintf(fp, "curve_quelmar\n%s\n%s\n%d\n", name, type, (int)points.size());
	for(const CurvePoint &p : points) {
		fprintf(fp, "%f %f %f\n", tidy(p.x), tidy(p.y), tidy(p.z));
	}
	// ferror catches a failed fprintf, and a failed fclose also counts, since it can report
	// buffered writes.
	bool ok = !ferror(fp);
	if(fclose(fp) != 0) ok = false;
	if(!ok) fprintf(stderr, "%s: write failed\n", path);
	return ok;
}
