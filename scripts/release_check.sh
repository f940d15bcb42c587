#!/usr/bin/env bash
# Proves the release archive on a system that lacks what the build had:
# inside a private mount namespace, the libraries the build links against
# (SDL 1.2, vorbisfile, lib3ds, libjpeg, libpng, libcaca, libslang) are
# hidden under empty files, the archive is unpacked into a folder mounted
# read-only, and the show is played there to its end, from another current
# folder, under Xvfb with SDL's disk audio driver. It passes when the
# program ends with status 0, sound was written, neither its console nor
# its log holds an error ("E: ") and nothing was written into the current
# folder.
#
# libvorbis and libogg stay: the system's PulseAudio client library needs
# them (through libsndfile), so every desktop that can play sound has
# them. That the program uses its own copies of them is shown instead by
# the dynamic linker: with every binding made at start-up, none goes from
# the program to them.
#
# Usage: release_check.sh ARCHIVE [BUILD_PROGRAM]
# BUILD_PROGRAM, the build's own program, shows that the libraries are
# hidden: it must fail to start where the released one plays.
# Needs root (or unprivileged user namespaces) for unshare and mount.
# SCREEN sets the virtual desktop's size (default 1280x720, a 16:9 screen).
set -euo pipefail

archive="$(realpath "$1")"
build_program="${2:-}"
[ -n "$build_program" ] && build_program="$(realpath "$build_program")"
screen="${SCREEN:-1280x720}"

work="$(mktemp -d /tmp/vendra-release-check.XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; the X server is the system's, outside the
# namespace. It picks a free number itself and writes it when it is ready.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -noreset -nolisten tcp \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  grep -q . "$work/displayfd" 2>/dev/null && break
  sleep 0.1
done
display=":$(head -n 1 "$work/displayfd" 2>/dev/null || true)"
if [ "$display" = ":" ]; then
  echo "release-check: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi

mkdir -p "$work/unpacked" "$work/cwd"
tar -C "$work/unpacked" -xzf "$archive"
top="$(ls "$work/unpacked")"

unshare_cmd=(unshare -m)
[ "$(id -u)" = 0 ] || unshare_cmd=(unshare -r -m)

# Inside the namespace. Arguments: work folder, top folder's name,
# display, the build's program ("" for none).
inside='
set -euo pipefail
work="$1"; top="$2"; display="$3"; build_program="$4"
mount --make-rprivate /
hidden=0
for f in /usr/lib/x86_64-linux-gnu/libSDL-1.2.so* /usr/lib/x86_64-linux-gnu/libSDL.so \
    /usr/lib/x86_64-linux-gnu/libvorbisfile.so* \
    /usr/lib/x86_64-linux-gnu/lib3ds*.so* /usr/lib/x86_64-linux-gnu/libjpeg.so* \
    /usr/lib/x86_64-linux-gnu/libpng16.so* /usr/lib/x86_64-linux-gnu/libcaca.so* \
    /usr/lib/x86_64-linux-gnu/libslang.so*; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  mount --bind /dev/null "$f"
  hidden=$((hidden + 1))
done
echo "release-check: hid $hidden library files of the build"
mount --bind "$work/unpacked" "$work/unpacked"
mount -o remount,bind,ro "$work/unpacked"
if touch "$work/unpacked/$top/probe" 2>/dev/null; then
  echo "release-check: the unpacked folder is writable" >&2; exit 1
fi
if [ -n "$build_program" ]; then
  if "$build_program" -x >/dev/null 2>"$work/build_program.err"; then :; fi
  if ! grep -q "error while loading shared libraries" "$work/build_program.err"; then
    echo "release-check: the build'"'"'s own program still finds its libraries" >&2; exit 1
  fi
  echo "release-check: the build'"'"'s own program cannot start here: $(head -n 1 "$work/build_program.err")"
fi
program="$work/unpacked/$top/vendra"
# Every binding at start-up (LD_BIND_NOW); the refused option ends the
# program right after.
LD_BIND_NOW=1 LD_DEBUG=bindings LD_DEBUG_OUTPUT="$work/bindings" "$program" -x 2>/dev/null || true
foreign="$(cat "$work"/bindings.* | grep -F "binding file $program " | grep -v -F " to $work/unpacked/" |
  grep -E " to [^ ]*/lib(SDL|vorbis|ogg|3ds|jpeg|png|caca|slang)[^ ]* " || true)"
if [ -n "$foreign" ]; then
  echo "release-check: the program uses the system'"'"'s copies of libraries it should carry:" >&2
  echo "$foreign" | head -n 5 >&2
  exit 1
fi
echo "release-check: $(cat "$work"/bindings.* | grep -c -F "binding file $program ") bindings of the program at start-up, none to the system'"'"'s SDL, Vorbis, Ogg, JPEG, PNG, caca or slang"
rm -f "$work"/bindings.*
# The log of this run alone: other programs write the default log file
# too, so a file of this check stands in for it here.
: >"$work/quelmar.log"
[ -f /tmp/quelmar.log ] || : >/tmp/quelmar.log
mount --bind "$work/quelmar.log" /tmp/quelmar.log
cd "$work/cwd"
status=0
env -u LD_LIBRARY_PATH -u LD_PRELOAD DISPLAY="$display" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=46 \
  QUELMAR_LOG="$work/quelmar.log" \
  "$program" >"$work/console.txt" 2>&1 || status=$?
exit $status
'
start=$(date +%s)
status=0
"${unshare_cmd[@]}" bash -c "$inside" inside "$work" "$top" "$display" "$build_program" || status=$?
end=$(date +%s)

log="$work/quelmar.log"
errors="$( (grep -h '^E: ' "$work/console.txt" "$log" 2>/dev/null || true) | tr '\r' '\n' | grep '^E: ' || true)"
echo "release-check: played $(basename "$archive") for $((end - start)) s from $work/cwd, status $status"
grep -h -E '^I: (Using the desktop|Trying to set video mode|Renderer:)' "$work/console.txt" | sed 's/^/  /' || true
if [ ! -s "$work/audio.raw" ]; then
  echo "release-check: no sound reached the audio device" >&2
  status=1
fi
if ! grep -q '^I: ' "$log"; then
  echo "release-check: the program wrote no log" >&2
  status=1
fi
if [ -n "$errors" ]; then
  echo "release-check: errors in the log:" >&2
  echo "$errors" >&2
  status=1
fi
if [ -n "$(ls -A "$work/cwd")" ]; then
  echo "release-check: the program wrote into its current folder: $(ls -A "$work/cwd")" >&2
  status=1
fi
if [ "$status" != 0 ]; then
  echo "release-check: FAILED; the console's last lines:" >&2
  tail -n 20 "$work/console.txt" | tr '\r' '\n' | tail -n 20 >&2
  exit 1
fi
echo "release-check: passed"
