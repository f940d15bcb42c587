// Where a frame's drawing time goes: the time of each phase (a part, an
// effect, a named step inside a part) as the demo system marks them, with
// the drawing finished at every mark, gathered per group of running parts
// into a table of medians and 95th percentiles.
#ifndef RENDER_PHASE_TIMES_H_
#define RENDER_PHASE_TIMES_H_

#include <string>
#include <vector>

class PhaseTimes {
public:
	// Forgets the phases seen since the last begin (the pictures dropped
	// at command times): now, in msec, starts the next phase.
	void begin_frame(double now);
	// The drawing since the last mark, until now, was the named phase.
	void end_phase(const char *phase, double now);
	// Keeps the phases of the frame just drawn under the group of parts.
	void add_frame(const std::string &group);

	std::string table(const std::string &title) const;
	// Returns false after a message naming the file when it cannot be written.
	bool write_table(const char *fname, const std::string &title) const;

private:
	struct Phase {
		std::string name;
		double msec;
	};
	std::vector<Phase> current;
	double last = 0.0;

	struct Row {
		std::string group, phase;
		std::vector<float> msec;
	};
	std::vector<Row> rows;            // in order of first appearance
	std::vector<std::string> groups;

	void add(const std::string &group, const std::string &phase, double msec);
};

#endif  // RENDER_PHASE_TIMES_H_
