// Linked into the sanitized programs that load the OpenGL driver, beside
// keep_libraries_loaded.cc. The leak checker takes every thread's dynamic
// TLS blocks as roots, from a record it keeps by intercepting
// __tls_get_addr. With the driver's libraries loaded, that record now and
// then holds a stale block ("DTLS 11 at 0x000000000b17-0x001800001c19"),
// and the checker's tracer crashes reading it at exit ("Tracer caught
// signal 11", "LeakSanitizer has encountered a fatal error"), failing a
// test whose every case passed, about one run in three. Without the
// record only the dynamic TLS of dlopen()ed libraries goes unscanned: the
// driver's, whose own leaks are suppressed anyway. An ASAN_OPTIONS in the
// environment still has the last word.
extern "C" const char *__asan_default_options()
{
	return "intercept_tls_get_addr=0";
}
