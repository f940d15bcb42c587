/*
 * Holds one probe pointer for the process; end_phase calls it only when set.
 */
#include "phase_probe.h"

namespace dsys {

namespace {
PhaseProbe phase_probe;
}  // namespace

void set_phase_probe(PhaseProbe probe)
{
	phase_probe = probe;
}

void end_phase(const char *phase)
{
	if(phase_probe) phase_probe(phase);
}

}  // namespace dsys
