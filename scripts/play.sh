#!/usr/bin/env bash
# Plays the show from its assembled directory. Without a display the show
# runs on a private Xvfb server, so it still plays through (with its log on
# the console) even where nobody can watch it.
set -u
show_dir="$1"
cd "$show_dir" || exit 1
if [ -n "${DISPLAY:-}" ]; then
  exec ./vendra
fi
echo "no display: playing the show on a private X server (nothing will be visible)"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" ./vendra
