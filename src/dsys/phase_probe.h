// Marks between the phases of drawing a frame (each part, each effect),
// for a profiler that wants to know where a frame's time goes. Without a
// probe a mark costs a pointer test.
#ifndef DSYS_PHASE_PROBE_H_
#define DSYS_PHASE_PROBE_H_

namespace dsys {

// Called at the end of every phase with its name ("box", "overlay",
// "box.shade"): the drawing since the last mark belongs to that phase.
typedef void (*PhaseProbe)(const char *phase);

// Sets the probe; null for none (the start).
void set_phase_probe(PhaseProbe probe);

// The drawing since the last mark was the named phase.
void end_phase(const char *phase);

}  // namespace dsys

#endif  // DSYS_PHASE_PROBE_H_
