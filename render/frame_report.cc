/*
 * Collects one sample per drawn frame, storing the parts string as an index into groups in order
 * of first appearance. table computes nearest-rank medians, 95th percentiles, means and maxima for
 * each group and then for all frames. write_plot uses a Canvas to draw one coloured band per run
 * of consecutive samples with the same group, each with its median as a line. It adds a grid,
 * labelled axes and one point per frame. percentile sorts the vector it is given, so callers pass
 * vectors built for the purpose.
 */
#include "frame_report.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "canvas.h"

namespace {

// Light band colours for the parts, and a darker one for each band's
// median line.
const uint32_t band_colors[] = {
	0xdde8f6, 0xf6e3cf, 0xdcefd9, 0xf2dbe8, 0xe9e3f6, 0xf4f0cf, 0xd6eeee, 0xeadfd6,
};
// Both colour tables have eight entries and are indexed by group modulo that count, so a band and
// its median line share an index.
const uint32_t median_colors[] = {
	0x3b6fb6, 0xc06a17, 0x3c8a33, 0xa8386f, 0x6b52b0, 0x9a8a10, 0x2a8c8c, 0x8a5a36,
};
const int n_band_colors = sizeof band_colors / sizeof *band_colors;

// A round step for an axis covering span in about n steps.
double nice_step(double span, int n)
{
	double raw = span / n;
	// mag is the power of ten at or below raw. For span 37 and n 6, raw is 6.17 and mag is 1, so
	// 10 is the first candidate large enough; for span 12, raw 2 gives 2.
	double mag = pow(10.0, floor(log10(raw)));
	for(double m : {1.0, 2.0, 5.0, 10.0}) {
		if(m * mag >= raw) return m * mag;
	}
	return 10.0 * mag;
}

}  // namespace

double percentile(std::vector<float> *values, double fraction)
{
	if(values->empty()) return 0.0;
	std::sort(values->begin(), values->end());
	// Nearest rank: with 10 values, fraction 0.95 gives rank ceil(9.5) = 10, the largest, and 0.5
	// gives rank 5. The clamp makes fraction 0 pick the smallest value.
	size_t rank = (size_t)ceil(fraction * values->size());
	if(rank < 1) rank = 1;
	if(rank > values->size()) rank = values->size();
	return (*values)[rank - 1];
}

void FrameReport::add(unsigned long show_msec, double draw_msec, const std::string &parts)
{
	// A linear search; a new parts string gets the next index, which equals the old size of
	// groups.
	int group = (int)(std::find(groups.begin(), groups.end(), parts) - groups.begin());
	if(group == (int)groups.size()) {
		groups.push_back(parts);
	}
	samples.push_back({show_msec, (float)draw_msec, group});
}

std::string FrameReport::table(const std::string &title) const
{
	std::string out = title + "\n";
	char line[256];
	snprintf(line, sizeof line, "%-24s %8s %11s %11s %11s %11s\n",
			"parts", "frames", "median ms", "p95 ms", "mean ms", "max ms");
	out += line;

	// One pass more than there are groups: the last pass, g == groups.size(), takes every sample
	// for the overall row.
	for(size_t g = 0; g <= groups.size(); g++) {
		bool all = g == groups.size();
		std::vector<float> v;
		double sum = 0.0;
		for(const Sample &s : samples) {
			if(all || s.group == (int)g) {
				v.push_back(s.draw_msec);
				sum += s.draw_msec;
			}
		}
		if(v.empty()) continue;
		double mean = sum / v.size();
		double med = percentile(&v, 0.5);
		double p95 = percentile(&v, 0.95);
		snprintf(line, sizeof line, "%-24s %8zu %11.2f %11.2f %11.2f %11.2f\n",
				all ? "(all frames)" : groups[g].c_str(), v.size(), med, p95, mean, (double)v.back());
		out += line;
	}
	return out;
}

bool write_report_text(const char *fname, const std::string &text)
{
	FILE *fp = fopen(fname, "w");
	if(!fp) {
		fprintf(stderr, "vendra-render: cannot write %s: %s\n", fname, strerror(errno));
		return false;
	}
	// fputs returns a negative value on error.
	bool ok = fputs(text.c_str(), fp) >= 0;
	if(fclose(fp) != 0) ok = false;
	if(!ok) {
		fprintf(stderr, "vendra-render: cannot write %s: %s\n", fname, strerror(errno));
	}
	return ok;
}

bool FrameReport::write_table(const char *fname, const std::string &title) const
{
	return write_report_text(fname, table(title));
}

bool FrameReport::write_plot(const char *fname, const std::string &title,
		const char *font_fname) const
{
	const int w = 1400, h = 560;
	const int left = 70, right = 20, top = 56, bottom = 50;
	const int pw = w - left - right, ph = h - top - bottom;

	Canvas c(w, h, 0xffffff);
	if(!c.open_font(font_fname)) {
		fprintf(stderr, "vendra-render: cannot open the font %s: the plot has no labels\n",
				font_fname);
	}
	c.text(title.c_str(), left, 24, 16, 0x202020);
	// With no samples the picture holds only the title.
	if(samples.empty()) return c.save_png(fname);

	// The axis covers the frames drawn, which may be a stretch of the show.
	double t0 = samples.front().show_msec, t_end = samples.back().show_msec + 1;
	std::vector<float> all;
	for(const Sample &s : samples) all.push_back(s.draw_msec);
	// Scaled to the slow frames most parts have, not to the odd spike
	// (first use of a texture or shader); points above are drawn at the top.
	double ymax = percentile(&all, 0.995) * 1.25;
	if(ymax <= 0.0) ymax = 1.0;
	double ystep = nice_step(ymax, 6);
	ymax = ceil(ymax / ystep) * ystep;

	auto xpix = [&](double msec) { return left + (int)((msec - t0) / (t_end - t0) * pw); };
	// Values above ymax are clamped to the top edge of the plot.
	auto ypix = [&](double v) { return top + ph - (int)(std::min(v, ymax) / ymax * ph); };

	// A band for each stretch of show time with the same parts, with the
	// stretch's median frame time as a line and the parts' names on top.
	size_t i = 0;
	while(i < samples.size()) {
		size_t j = i;
		while(j < samples.size() && samples[j].group == samples[i].group) j++;
		int g = samples[i].group;
		int x0 = xpix(samples[i].show_msec);
		// The last band runs to the right edge of the plot area.
		int x1 = j < samples.size() ? xpix(samples[j].show_msec) : left + pw;
		c.fill_rect(x0, top, x1, top + ph, band_colors[g % n_band_colors]);
		std::vector<float> v;
		for(size_t k = i; k < j; k++) v.push_back(samples[k].draw_msec);
		int ym = ypix(percentile(&v, 0.5));
		c.fill_rect(x0, ym - 1, x1, ym + 1, median_colors[g % n_band_colors]);
		const char *name = groups[g].c_str();
		// A name is drawn only when it is narrower than its band.
		if(c.text_width(name, 12) < x1 - x0) {
			c.text(name, (x0 + x1) / 2, top - 6, 12, median_colors[g % n_band_colors], 1);
		}
		i = j;
	}

	// Grid and axes.
	char label[32];
	// The small tolerance keeps the top grid line when repeated addition of ystep lands just above
	// ymax.
	for(double v = 0.0; v <= ymax + 1e-9; v += ystep) {
		int y = ypix(v);
		c.line(left, y, left + pw, y, v == 0.0 ? 0x404040 : 0xb0b0b0);
		snprintf(label, sizeof label, ystep < 1.0 ? "%.1f" : "%.0f", v);
		c.text(label, left - 6, y + 4, 11, 0x404040, 2);
	}
	double xstep = nice_step((t_end - t0) / 1000.0, 12);
	// The first tick is the first multiple of xstep at or after the start of the axis.
	for(double s = ceil(t0 / 1000.0 / xstep) * xstep; s * 1000.0 <= t_end; s += xstep) {
		int x = xpix(s * 1000.0);
		c.line(x, top + ph, x, top + ph + 4, 0x404040);
		snprintf(label, sizeof label, "%g", s);
		c.text(label, x, top + ph + 18, 11, 0x404040, 1);
	}
	c.line(left, top, left, top + ph, 0x404040);
	c.text("show time (s)", left + pw / 2, h - 10, 12, 0x202020, 1);
	c.text("ms", left - 6, top - 6, 12, 0x202020, 2);

	for(const Sample &s : samples) {
		// Points above the scale are drawn at the top edge in red.
		c.point(xpix(s.show_msec), ypix(s.draw_msec), s.draw_msec > ymax ? 0xd02020 : 0x202020);
	}
	return c.save_png(fname);
}
