// Which files the loaders read, for whoever wants to know: live reload
// learns from it which part of the show uses which file. The loaders of
// curves, particle descriptions, scenes and meshes report every file they
// open; with no observer set this costs nothing.
#ifndef COMMON_FILE_USE_H_
#define COMMON_FILE_USE_H_

typedef void (*FileUseObserver)(const char *path, void *data);

// Sets the one observer (null for none) and its data.
void set_file_use_observer(FileUseObserver observer, void *data);
// Called by a loader with the path it is about to read.
void note_file_use(const char *path);

#endif  // COMMON_FILE_USE_H_
