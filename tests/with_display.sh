#!/usr/bin/env bash
# Runs a command that needs an OpenGL window. With a usable display it runs
# there; without one it runs under a private Xvfb server, where Mesa's
# software rasterizer provides OpenGL.
set -u
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "with_display.sh: no display and no xvfb-run (install xvfb)" >&2
  exit 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
