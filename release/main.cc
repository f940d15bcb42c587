// The program as released: it carries its show in the folder beside
// itself, and enters that folder first, whatever folder it is started
// from. The folder it was started from is remembered for screenshots.
#include <stdio.h>

#include <string>

#include "common/program_dir.h"
#include "vendra.h"

int main(int argc, char **argv)
{
	std::string dir = program_dir();
	if(!enter_dir_remembering_launch(dir)) {
		fprintf(stderr, "cannot enter the show's folder %s\n", dir.empty() ? "(unknown)" : dir.c_str());
		return -1;
	}
	where_help = "Plays the show in the folder the program is in, from any current folder,\n"
		"with its music.";
	return vendra_main(argc, argv);
}
