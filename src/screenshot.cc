#include "screenshot.h"

#include <stdio.h>

#include <string>

#include "common/log.h"
#include "common/program_dir.h"
#include "common/shot_folder.h"
#include "quelmar/screen_capture.h"

bool take_screenshot()
{
	static bool folder_chosen;
	static std::string folder;  // "" for the current folder
	static unsigned int number;

	if(!folder_chosen) {
		// Chosen at the first screenshot, so a show that never takes one
		// looks at no folder.
		folder_chosen = true;
		folder = choose_shot_folder(launch_dir());
		if(!folder.empty() && folder != launch_dir()) {
			info("the folder the show was started from cannot be written: screenshots go to %s",
					folder.c_str());
		}
	}

	char name[32];
	snprintf(name, sizeof name, "quelmar_shot%04u.tga", number++);
	std::string path = folder.empty() ? name : folder + "/" + name;
	if(!screen_capture(path.c_str(), IMG_FMT_TGA)) return false;
	info("screenshot saved: %s", path.c_str());
	return true;
}
