#!/usr/bin/env bash
# Renders the show as a video in segments, spread over machines with GNU
# parallel, and joins them:
#
#   scripts/render_segments.sh OUT.mp4 [VENDRA_RENDER_OPTION...]
#
# The options go to every segment's vendra-render (size, rate, quality,
# --from/--to for a part of the show, --script...). Each segment is a time
# range rendered without music; a frame is taken at the same show time as
# in a single run, since vendra-render numbers frames from the show's
# start. The music is encoded once for the whole range, and the segments
# and the music are joined without encoding anything again (ffmpeg's
# concat), so there is no seam in the picture and no gap in the sound.
#
# Settings, from the environment:
#   RENDER           vendra-render (default: build/show/vendra-render)
#   SSHLOGIN         GNU parallel's --sshlogin list (default ":", this
#                    machine); for example "2/:,8/alice@box1,8/box2": two
#                    jobs here, eight on each of box1 and box2. A remote
#                    machine needs the project built at the same path
#                    (make show) and ffmpeg, Xvfb and rsync (make deps);
#                    the segments come back through parallel's --return.
#   REMOTE_DIR       where a remote machine's jobs work (default /tmp):
#                    each run makes a folder of its own in it, and removes
#                    it, with all its jobs made there, once the segments
#                    are back
#   JOBS             jobs on each machine without a count (default: its cores)
#   SEGMENT_SECONDS  length of a segment (default 12)
#   SEGMENT_DIR      where segments are kept (default: OUT.segments, removed
#                    after a good join)
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'
  exit 1
fi
out="$1"
shift
src="$(cd "$(dirname "$0")/.." && pwd)"
render="${RENDER:-$src/build/show/vendra-render}"
sshlogin="${SSHLOGIN:-:}"
segment_seconds="${SEGMENT_SECONDS:-12}"
segdir="${SEGMENT_DIR:-$out.segments}"
keep_segdir="${SEGMENT_DIR:+yes}"

remote_dir="${REMOTE_DIR:-/tmp}"

# The logins of other machines: SSHLOGIN's entries other than ":" (this
# one), each with its job count.
remote_logins=()
IFS=',' read -ra logins <<< "$sshlogin"
for login in "${logins[@]}"; do
  host="$login"
  [[ "$login" =~ ^[0-9]+/(.*)$ ]] && host="${BASH_REMATCH[1]}"
  [ "$host" = ":" ] || remote_logins+=("$login")
done
remote=$(IFS=','; echo "${remote_logins[*]}")

tools=(parallel ffmpeg ffprobe)
# parallel's --return copies segments back with rsync.
[ -n "$remote" ] && tools+=(rsync)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "render_segments: $tool is missing (make deps)" >&2; exit 1; }
done
[ -x "$render" ] || { echo "render_segments: $render is not built (make show)" >&2; exit 1; }
render="$(cd "$(dirname "$render")" && pwd)/$(basename "$render")"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
case "$segdir" in /*) ;; *) segdir="$PWD/$segdir" ;; esac

# Each machine but this one has what its jobs need, before any starts.
if [ -n "$remote" ]; then
  check="missing=''; for t in rsync ffmpeg Xvfb; do command -v \$t >/dev/null || missing=\"\$missing \$t\"; done
    [ -x $(printf '%q' "$render") ] || missing=\"\$missing $(printf '%q' "$render") (make show)\"
    [ -d $(printf '%q' "$remote_dir") ] || missing=\"\$missing the folder $(printf '%q' "$remote_dir")\"
    [ -z \"\$missing\" ] || { echo \"lacks\$missing\"; exit 1; }"
  if ! parallel --will-cite --nonall --tag --sshlogin "$remote" "$check" >&2; then
    echo "render_segments: a machine of SSHLOGIN cannot render (above; make deps, make show)" >&2
    exit 1
  fi
fi

read -r from_ms end_ms frames < <("$render" "$@" --print-range)
step_ms=$(awk -v s="$segment_seconds" 'BEGIN { printf "%d", s * 1000 }')
[ "$step_ms" -gt 0 ] || { echo "render_segments: SEGMENT_SECONDS must be above 0" >&2; exit 1; }

mkdir -p "$segdir"
cd "$segdir"
rm -f seg_*.mp4 segments.txt jobs.txt
n=0
for ((a = from_ms; a < end_ms; a += step_ms)); do
  b=$((a + step_ms < end_ms ? a + step_ms : end_ms))
  printf '%s %s %04d\n' "$a" "$b" "$n" >> jobs.txt
  printf "file 'seg_%04d.mp4'\n" "$n" >> segments.txt
  n=$((n + 1))
done
echo "render_segments: $frames frames from ${from_ms} ms to ${end_ms} ms in $n segments, on $sshlogin"

# The options reach the remote shell as words: quote each.
opts=""
for o in "$@"; do opts+=" $(printf '%q' "$o")"; done
jobs_opt=()
[ -n "${JOBS:-}" ] && jobs_opt=(-j "$JOBS")
start=$(date +%s.%N)
# A job on another machine works in this run's own folder there, so that
# two runs never share a name; its segment comes back here and is then
# removed there (--cleanup), and the folder goes once the run ends. A job
# here works in the segment folder.
run_dir="$remote_dir/vendra-segments-$(uname -n)-$$-$(date +%s%N)"
job="$(printf '%q' "$render")$opts -q -m --from {1}ms --to {2}ms -o seg_{3}.mp4"
remote_opt=()
if [ -n "$remote" ]; then
  remote_opt=(--workdir "$run_dir" --return 'seg_{3}.mp4' --cleanup)
  # parallel runs the jobs here in the work folder too.
  job="if [ \"\$PARALLEL_SSHLOGIN\" = : ]; then cd $(printf '%q' "$segdir") || exit 1; fi; $job"
  remove_run_dirs() {
    rm -rf "$run_dir"
    parallel --will-cite --nonall --sshlogin "$remote" "rm -rf $(printf '%q' "$run_dir")" || \
      echo "render_segments: $run_dir could not be removed on every machine" >&2
  }
  trap remove_run_dirs EXIT
fi
parallel --will-cite --colsep ' ' --sshlogin "$sshlogin" "${jobs_opt[@]}" "${remote_opt[@]}" --halt now,fail=1 \
  "$job" :::: jobs.txt

music=()
if ! printf '%s\n' "$@" | grep -qx -e '-m' -e '--mute'; then
  "$render" "$@" --music-only --from "${from_ms}ms" --to "${end_ms}ms" -o music.m4a
  music=(-i music.m4a -map 0:v -map 1:a)
fi
ffmpeg -hide_banner -loglevel error -nostdin -y -f concat -safe 0 -i segments.txt "${music[@]}" \
  -c copy -movflags +faststart "file:$out"
end=$(date +%s.%N)

got=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
  -of csv=p=0 "$out")
if [ "$got" != "$frames" ]; then
  echo "render_segments: $out has $got frames, not the range's $frames; the segments stay in $segdir" >&2
  exit 1
fi
echo "render_segments: $out: $frames frames in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
cd /
[ -n "$keep_segdir" ] || rm -rf "$segdir"
