#!/usr/bin/env bash
# Proves the release archive on a system that lacks what the build had.
#
# First the quick checks, on the unpacked archive:
# - it carries LICENSE and THIRD_PARTY_NOTICES.txt, and the source archive
#   its README.txt names lies beside it;
# - without a display (DISPLAY unset, or naming a display no server has)
#   the program says so in one line and ends with status 255;
# - SDL's text-mode driver cannot take over the terminal (made to use it,
#   the program fails cleanly), and no libcaca, S-Lang or ncurses archive
#   was linked;
# - the program exports no symbol of its own;
# - the notice names every library the link map shows linked in, every
#   library in lib/ and every library ldd finds for the program.
#
# Then, unless --quick is given, the whole show: inside a private mount
# namespace, the libraries the build links against (SDL 1.2, vorbisfile,
# lib3ds, libjpeg, libpng, libcaca, libslang) are hidden under empty files,
# the archive is unpacked into a folder mounted read-only, and the show is
# played there to its end, from another current folder, under Xvfb with
# SDL's disk audio driver. It passes when the program ends with status 0,
# sound was written, neither its console nor its log holds an error
# ("E: ") and nothing was written into the current folder.
#
# libvorbis and libogg stay: the system's PulseAudio client library needs
# them (through libsndfile), so every desktop that can play sound has
# them. That the program uses its own copies of them is shown instead by
# the dynamic linker: with every binding made at start-up, none goes from
# the program to them.
#
# Usage: release_check.sh [--quick] ARCHIVE [BUILD_DIR]
# BUILD_DIR, the build the archive was made from, gives the link map
# (release/vendra.map) and the build's own program (show/vendra), which
# shows that the libraries are hidden: it must fail to start where the
# released one plays.
# The show needs root (or unprivileged user namespaces) for unshare and
# mount. SCREEN sets the virtual desktop's size (default 1280x720, a 16:9
# screen).
set -euo pipefail

quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi
archive="$(realpath "$1")"
build_dir="${2:-}"
build_program=""
link_map=""
if [ -n "$build_dir" ]; then
  build_dir="$(realpath "$build_dir")"
  build_program="$build_dir/show/vendra"
  link_map="$build_dir/release/vendra.map"
fi
screen="${SCREEN:-1280x720}"

work="$(mktemp -d /tmp/vendra-release-check.XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/unpacked" "$work/cwd"
tar -C "$work/unpacked" -xzf "$archive"
top="$(ls "$work/unpacked")"
program="$work/unpacked/$top/vendra"
notice="$work/unpacked/$top/THIRD_PARTY_NOTICES.txt"

failed=0
fail() {
  echo "release-check: $*" >&2
  failed=1
}

# ---- the quick checks ----

for f in LICENSE THIRD_PARTY_NOTICES.txt README.txt; do
  [ -s "$work/unpacked/$top/$f" ] || fail "the archive carries no $f"
done
source_name="$top-source.tar.gz"
if ! grep -q -F "$source_name" "$work/unpacked/$top/README.txt"; then
  fail "README.txt does not say where the source is ($source_name)"
elif [ ! -s "$(dirname "$archive")/$source_name" ]; then
  fail "README.txt names $source_name, which is not beside the archive"
fi

# A display number no X server has taken.
unused_display=""
for n in $(seq 99 999); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    unused_display=":$n"
    break
  fi
done
hint="is an X server or Xwayland running? (set DISPLAY)"
for display in "" "$unused_display"; do
  if [ -z "$display" ]; then
    expected="E: cannot open the X display (DISPLAY is not set): $hint"
  else
    expected="E: cannot open the X display \"$display\": $hint"
  fi
  status=0
  (cd "$work/cwd" && env -u DISPLAY -u SDL_VIDEODRIVER ${display:+DISPLAY="$display"} \
    QUELMAR_LOG="$work/no_display.log" "$program" >"$work/no_display.txt" 2>&1) || status=$?
  if [ "$status" != 255 ] || [ "$(cat "$work/no_display.txt")" != "$expected" ]; then
    fail "without a display (DISPLAY=$display) the program ended with status $status, saying:"
    cat -v "$work/no_display.txt" | head -n 20 | sed 's/^/  /' >&2
    echo >&2
  else
    echo "release-check: DISPLAY=${display:-(unset)}: status 255, $(cat "$work/no_display.txt")"
  fi
done

# Made to use the text-mode driver, on a terminal type it knows, the
# program must fail without writing a terminal control sequence.
status=0
(cd "$work/cwd" && env -u DISPLAY SDL_VIDEODRIVER=caca TERM=xterm \
  QUELMAR_LOG="$work/no_display.log" "$program" >"$work/text_mode.txt" 2>&1 </dev/null) || status=$?
if [ "$status" != 255 ] || grep -q $'\033' "$work/text_mode.txt" ||
    ! grep -q "Unable to initialize libcaca" "$work/text_mode.txt"; then
  fail "SDL's text-mode driver still works (status $status):"
  cat -v "$work/text_mode.txt" | head -n 20 | sed 's/^/  /' >&2
  echo >&2
else
  echo "release-check: no text-mode driver: $(grep -h "libcaca" "$work/text_mode.txt" | head -n 1)"
fi
if [ -n "$link_map" ]; then
  text_mode_libs="$(grep -o '[^ (]*/lib\(caca\|slang\|ncurses\|ncursesw\|tinfo\)\.a(' "$link_map" | sort -u || true)"
  [ -z "$text_mode_libs" ] || fail "the program links in $(tr -d '(' <<<"$text_mode_libs" | tr '\n' ' ')"
fi

exported="$(objdump -T "$program" | awk 'NF >= 6 && $0 !~ /\*UND\*/ && $(NF - 1) == "Base" {print $NF}' || true)"
[ -z "$exported" ] || fail "the program exports $(wc -l <<<"$exported") symbols, such as $(head -n 3 <<<"$exported" | tr '\n' ' ')"
echo "release-check: symbols the program exports: $(grep -c . <<<"$exported" || true)"

# The notice's contents: what it lists before its first section.
contents="$(awk '/^[0-9]+\. / {exit} {print}' "$notice" 2>/dev/null || true)"
covered=0
uncovered=0
need_notice() {
  local what="$1" lib="$2"
  if grep -q -E "(^|[ :])$(sed 's/[.+]/\\&/g' <<<"$lib")( |\$)" <<<"$contents"; then
    covered=$((covered + 1))
  else
    fail "THIRD_PARTY_NOTICES.txt does not name $lib ($what)"
    uncovered=$((uncovered + 1))
  fi
}
if [ -n "$link_map" ]; then
  for f in $( {
      grep -o '^[^ (]*\.a(' "$link_map" | sed 's/($//'
      awk '$1 == "LOAD" && $2 ~ /\.o$/ {print $2}' "$link_map"
    } | while read -r f; do (cd "$(dirname "$link_map")" && realpath -m "$f"); done | sort -u |
      grep -v "^$build_dir/"); do
    need_notice "linked in" "$(basename "$f")"
  done
fi
for f in "$work/unpacked/$top/lib/"*; do
  [ -e "$f" ] && need_notice "carried" "$(basename "$f")"
done
for lib in $(ldd "$program" | awk '$1 != "linux-vdso.so.1" {print $1}'); do
  need_notice "ldd" "$(basename "$lib")"
done
if [ "$uncovered" = 0 ]; then
  echo "release-check: THIRD_PARTY_NOTICES.txt names all $covered libraries linked in, carried or found by ldd"
fi

if [ "$failed" != 0 ]; then
  echo "release-check: FAILED" >&2
  exit 1
fi
if [ "$quick" = 1 ]; then
  echo "release-check: quick checks passed"
  exit 0
fi

# ---- the show, where the build's libraries are hidden ----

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
