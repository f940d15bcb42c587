// Shared by the fuzz targets: the readers take file names, so each input
// goes to a private file first; and the small files that inputs may name
// (face images, a curve) are made once per process.
#ifndef FUZZ_FUZZ_INPUT_H_
#define FUZZ_FUZZ_INPUT_H_

#include <stddef.h>
#include <stdint.h>

// The directory of the files inputs may name: "<dir>/f4.ppm" and
// "<dir>/f4b.ppm" (4 by 4 pixels), "<dir>/f2.ppm" (2 by 2), "<dir>/r42.ppm"
// (4 by 2) and "<dir>/c.curve" (a small Catmull-Rom curve).
#define FUZZ_FIXTURE_DIR "/dev/shm/quelmar_fuzz"

// Silences the log (messages are still formatted) and makes the fixture
// files. Call from LLVMFuzzerInitialize.
void fuzz_init();

// Writes the input to this process's input file, named with the suffix,
// and returns its path; the file is removed at exit. Aborts when the file
// cannot be written, since nothing could be tested then.
const char *write_input(const uint8_t *data, size_t size, const char *suffix = "");

#endif  // FUZZ_FUZZ_INPUT_H_
