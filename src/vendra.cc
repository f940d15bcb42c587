#include "vendra.h"

#include <stdio.h>
#include <string.h>

bool play_music = true;

int vendra_main(int argc, char **argv)
{
	for(int i = 1; i < argc; i++) {
		const char *arg = argv[i];
		if(arg[0] != '-' || strlen(arg) != 2) {
			fprintf(stderr, "unexpected argument: %s\n", arg);
			return 1;
		}
		if(arg[1] != 'm') {
			fprintf(stderr, "invalid option: %s\n", arg);
			return 1;
		}
		play_music = !play_music;
	}
	if(!init()) {
		return -1;
	}
	return 0;
}

bool init() { return false; }
void update_gfx() {}
void clean_up() {}
