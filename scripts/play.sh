#!/usr/bin/env bash
# Plays the show from its assembled directory. Without a display there is
# nobody to watch it live, so the show is rendered into a video file beside
# the show directory instead.
set -u
show_dir="$1"
cd "$show_dir" || exit 1
if [ -n "${DISPLAY:-}" ]; then
  exec ./vendra
fi
video="$(cd .. && pwd)/vendra.mp4"
echo "no display: rendering the show to a video instead of playing it: $video"
exec ./vendra-render -o "$video"
