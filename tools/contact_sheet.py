#!/usr/bin/python3
"""Contact sheet of a rendered video of the show: one row for every stretch
of the script in which the same parts run, four frames from each, spread
evenly over the stretch (its first and last half second left out).

    contact_sheet.py VIDEO SCRIPT OUTPUT.png [--tile 240x180] [--rows N]

Stretches shorter than two seconds are skipped, and only the N longest rows
are kept (default 10), in show order. Needs ffmpeg.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from show_check import script_parts  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("video")
    ap.add_argument("script")
    ap.add_argument("output")
    ap.add_argument("--tile", default="240x180")
    ap.add_argument("--rows", type=int, default=10)
    ap.add_argument("--end", type=float, default=None, help="the show's length in s (default: the video's)")
    args = ap.parse_args()
    tw, th = (int(v) for v in args.tile.split("x"))

    length = args.end
    if length is None:
        out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                              "-of", "csv=p=0", args.video], capture_output=True, text=True)
        try:
            length = float(out.stdout.strip())
        except ValueError:
            print("contact_sheet: %s: cannot read the video" % args.video, file=sys.stderr)
            return 2
    parts = script_parts(args.script)
    bounds = [p[0] for p in parts] + [length]
    rows = []
    for k, (start, names) in enumerate(parts):
        end = min(bounds[k + 1], length)
        if names and end - start >= 2.0:
            rows.append((start, end, names))
    rows = sorted(sorted(rows, key=lambda r: r[0] - r[1])[:args.rows])

    with tempfile.TemporaryDirectory() as tmp:
        n = 0
        for start, end, _ in rows:
            a, b = start + 0.5, end - 0.5
            for i in range(4):
                t = a + (b - a) * (i + 0.5) / 4
                frame = os.path.join(tmp, "f%03d.png" % n)
                subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", "%.3f" % t,
                                "-i", args.video, "-frames:v", "1", "-vf", "scale=%d:%d" % (tw, th),
                                frame], check=True)
                n += 1
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", os.path.join(tmp, "f%03d.png"),
                        "-vf", "tile=4x%d" % len(rows), "-frames:v", "1", args.output], check=True)
    for start, end, names in rows:
        print("%7.2f-%7.2f s  %s" % (start, end, "+".join(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
