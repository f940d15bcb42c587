// The demo application: command line, start-up, frame routine, exit hook.
#ifndef VENDRA_H_
#define VENDRA_H_

// Reads the command line, starts the show and runs it; returns the exit
// status when start-up fails or the command line is wrong.
int vendra_main(int argc, char **argv);

// Start-up; true when the show is ready to run.
bool init();
// The frame routine, registered as display and idle handler.
void update_gfx();
// The exit hook, registered with atexit.
void clean_up();

extern bool play_music;  // whether the music track is played ("-m" toggles)

#endif  // VENDRA_H_
