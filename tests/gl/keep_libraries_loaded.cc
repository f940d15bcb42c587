// Linked into the sanitized program only. The OpenGL driver is a library
// that Mesa loads and unloads by itself; once unloaded, the leak checker at
// exit can neither name its code in a report nor see the allocations its
// globals still hold, and reports them as leaks of unknown origin. With
// unloading turned into a no-op every library stays mapped to the end, so
// the reports name their library and the suppressions can match it.
extern "C" int dlclose(void *)
{
	return 0;
}
