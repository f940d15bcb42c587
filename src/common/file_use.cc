/*
 * Forwards each non-null reported path to the single observer stored in globals, if one is set.
 */
#include "common/file_use.h"

namespace {

FileUseObserver observer;
void *observer_data;

}  // namespace

void set_file_use_observer(FileUseObserver obs, void *data)
{
	observer = obs;
	observer_data = data;
}

void note_file_use(const char *path)
{
	if(observer && path) observer(path, observer_data);
}
