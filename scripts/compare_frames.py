#!/usr/bin/env python3
"""Before/after frames of the show, side by side, with how far they differ.

    scripts/compare_frames.py BEFORE_RENDER AFTER_RENDER OUT.png [SIZE] TIME...

Each RENDER is a vendra-render program (each runs its own show directory).
For every TIME (seconds) both draw the frame at SIZE (default 1024x768);
OUT.png gets one row per time, the earlier picture on the left, and a line
per time is printed with the PSNR (dB, over R, G and B) and the mean
absolute difference (in 0 to 255 steps). Needs ffmpeg.
"""
import math
import os
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def shots(render, size, times, outdir, options=()):
    """Draws the frames at all the times in one run; their file names."""
    cmd = [render, "-q", "-s", size, *options, "--shot-dir", outdir]
    for t in times:
        cmd += ["--shot", t]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [os.path.join(outdir, "frame_%07d.png" % round(float(t) * 1000)) for t in times]


def rgb(png):
    return subprocess.run(["ffmpeg", "-loglevel", "error", "-i", png, "-f", "rawvideo",
                           "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout


def differ(a, b):
    pa, pb = rgb(a), rgb(b)
    if len(pa) != len(pb):
        raise SystemExit("the pictures differ in size: %s %s" % (a, b))
    total = sq = 0
    diffs = [abs(x - y) for x, y in zip(pa, pb)]
    for d in diffs:
        total += d
        sq += d * d
    n = len(diffs)
    mad = total / n
    mse = sq / n
    psnr = float("inf") if mse == 0 else 10.0 * math.log10(255.0 * 255.0 / mse)
    return psnr, mad


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    before, after, out = sys.argv[1:4]
    rest = sys.argv[4:]
    size = "1024x768"
    if rest and "x" in rest[0]:
        size, rest = rest[0], rest[1:]
    w, h = (int(v) for v in size.split("x"))
    with tempfile.TemporaryDirectory() as tmp:
        rows = []
        pictures_a = shots(before, size, rest, os.path.join(tmp, "before"))
        pictures_b = shots(after, size, rest, os.path.join(tmp, "after"))
        for t, a, b in zip(rest, pictures_a, pictures_b):
            psnr, mad = differ(a, b)
            print("%8s s  PSNR %6.2f dB  mean abs diff %.3f" % (t, psnr, mad))
            label = "%s s   before | after   PSNR %.1f dB, mean abs diff %.2f" % (t, psnr, mad)
            row = os.path.join(tmp, "row_%s.png" % t)
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", a, "-i", b, "-lavfi",
                            "hstack,scale=%d:%d,drawtext=fontfile=%s:text='%s':x=8:y=8:"
                            "fontsize=18:fontcolor=white:box=1:boxcolor=black@0.6"
                            % (w, h // 2, FONT, label.replace(":", "\\:")), row], check=True)
            rows.append(row)
        inputs = []
        for r in rows:
            inputs += ["-i", r]
        filt = "vstack=inputs=%d" % len(rows) if len(rows) > 1 else "null"
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y"] + inputs + ["-lavfi", filt, out],
                       check=True)
    print("picture: %s" % out)


if __name__ == "__main__":
    main()
