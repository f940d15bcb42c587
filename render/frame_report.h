// The frame-time report: how long each frame of a run took to draw
// (capture and encoding excluded), grouped by the parts that drew it, as a
// table of medians and 95th percentiles and as a plot of frame time over
// show time with the parts marked.
#ifndef RENDER_FRAME_REPORT_H_
#define RENDER_FRAME_REPORT_H_

#include <string>
#include <vector>

class FrameReport {
public:
	// One drawn frame: its show time, its drawing time, and the names of
	// the parts running in it joined by '+' ("-" when none ran).
	void add(unsigned long show_msec, double draw_msec, const std::string &parts);

	bool empty() const { return samples.empty(); }

	// The table as text, one row per group of parts in order of first
	// appearance and a last row over all frames; title heads it.
	std::string table(const std::string &title) const;
	// Writes the table to a file. Returns false after a message on failure.
	bool write_table(const char *fname, const std::string &title) const;
	// Draws the plot into a PNG file, its labels set in the font file
	// font_fname (none when it cannot be opened). Returns false after a
	// message when the file cannot be written.
	bool write_plot(const char *fname, const std::string &title, const char *font_fname) const;

private:
	struct Sample {
		unsigned long show_msec;
		float draw_msec;
		int group;  // index into groups
	};
	std::vector<Sample> samples;
	std::vector<std::string> groups;
};

// Writes a report's text to a file. Returns false after a message naming
// the file when it cannot be written.
bool write_report_text(const char *fname, const std::string &text);

// The value below which the given fraction (0 to 1) of the values lie, by
// the nearest-rank rule; 0 for no values. Sorts the values.
double percentile(std::vector<float> *values, double fraction);

#endif  // RENDER_FRAME_REPORT_H_
