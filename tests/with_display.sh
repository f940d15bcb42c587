#!/usr/bin/env bash
# Runs a command that needs an OpenGL window. With a usable display it runs
# there; without one it runs under a private Xvfb server, where Mesa's
# software rasterizer provides OpenGL.
#
# The server picks its own display number and reports it once it accepts
# connections (-displayfd): two launchers started at the same moment, here
# or in another checkout, can never pick the same number, as they could by
# looking for a free lock file.
set -u
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_display.sh: no display and no Xvfb (install xvfb)" >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/with_display.XXXXXX") || exit 1
xvfb_pid=
stop_server() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server dies with this script however it ends (setpriv's parent-death
# signal), so a killed test leaves no server behind.
pdeath=()
if setpriv --pdeathsig TERM true >/dev/null 2>&1; then
  pdeath=(setpriv --pdeathsig TERM)
fi
mkfifo "$dir/displayfd" || exit 1
"${pdeath[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
# Ends with the number once the server is ready, or empty when it exits
# before that (its end closes the pipe).
display=
read -r display <"$dir/displayfd"
case "$display" in
  ''|*[!0-9]*)
    echo "with_display.sh: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
    ;;
esac

export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
