#!/usr/bin/python3
"""How the show looks on a wide frame, against its 4:3 picture.

    scripts/wide_frames.py RENDER OUT_DIR [--wide 1920x1080] [--narrow 1024x768]
                           [--times T,T,...] [--sheet SHEET.png]

RENDER is a vendra-render program. It draws the same moments at the 4:3
size and at the wide size, one or more in every stretch of the show. On a
wide frame the vertical view stays and the horizontal one widens, so the
middle 4:3 of the wide frame (1440x1080 of 1920x1080), scaled to the 4:3
size, should be the 4:3 picture: for every moment the script prints the
mean absolute difference between the two (in 0 to 255 steps, over R, G and
B) and the share of pixels more than 32 steps apart. The sheet holds the
wide frames of every moment, each row one stretch. Needs ffmpeg and numpy.
"""
import argparse
import os
import subprocess
import sys

import numpy as np

# One moment or more in every stretch of the show (seconds), away from its
# flashes, with the parts that run then.
MOMENTS = [
    (6.0, "intro"), (12.0, "intro"),
    (20.0, "tunnel"), (25.0, "tunnel"),
    (34.0, "box"), (43.0, "box"),
    (53.0, "plat"), (58.0, "plat"),
    (66.0, "box+plat"), (75.0, "box+plat"),
    (80.0, "dcurve"), (85.0, "dcurve"),
    (95.0, "greets"), (110.0, "greets"),
    (127.0, "cyl"), (135.0, "cyl"),
    (143.0, "cyl+tunnel"), (151.0, "cyl+tunnel"),
    (158.0, "credits"), (170.0, "credits"), (180.0, "credits"),
]


def size_arg(text):
    w, h = text.split("x")
    return int(w), int(h)


def render_shots(render, size, times, outdir):
    os.makedirs(outdir, exist_ok=True)
    cmd = [render, "-q", "-s", "%dx%d" % size, "--shot-dir", outdir]
    for t in times:
        cmd += ["--shot", "%.3f" % t]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(outdir, "frame_%07d.png" % round(t * 1000)) for t in times]


def read_rgb(png, vf=None, size=None):
    """The picture as an H x W x 3 array, through an ffmpeg filter."""
    cmd = ["ffmpeg", "-loglevel", "error", "-i", png]
    if vf:
        cmd += ["-vf", vf]
    cmd += ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    data = subprocess.run(cmd, check=True, capture_output=True).stdout
    w, h = size
    return np.frombuffer(data, dtype=np.uint8).reshape(h, w, 3)


def middle_as_narrow(png, wide, narrow):
    """The middle of the wide frame in the narrow frame's shape, scaled to it."""
    ww, wh = wide
    nw, nh = narrow
    if ww * nh >= wh * nw:
        cw, ch = wh * nw // nh, wh
    else:
        cw, ch = ww, ww * nh // nw
    vf = "crop=%d:%d:%d:%d,scale=%d:%d:flags=area" % (cw, ch, (ww - cw) // 2, (wh - ch) // 2, nw, nh)
    return read_rgb(png, vf, narrow)


def write_sheet(pngs, labels, wide, out, tile_w=480):
    """The wide frames in rows of three, each scaled to tile_w wide."""
    tile_h = tile_w * wide[1] // wide[0]
    tiles = [read_rgb(p, "scale=%d:%d:flags=area" % (tile_w, tile_h), (tile_w, tile_h)) for p in pngs]
    cols = 3
    rows = (len(tiles) + cols - 1) // cols
    gap = 4
    sheet = np.zeros((rows * (tile_h + gap), cols * (tile_w + gap), 3), dtype=np.uint8)
    for i, tile in enumerate(tiles):
        r, c = divmod(i, cols)
        y, x = r * (tile_h + gap), c * (tile_w + gap)
        sheet[y:y + tile_h, x:x + tile_w] = tile
    h, w = sheet.shape[:2]
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                    "-s", "%dx%d" % (w, h), "-i", "-", out], input=sheet.tobytes(), check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("render")
    ap.add_argument("out_dir")
    ap.add_argument("--wide", type=size_arg, default=(1920, 1080))
    ap.add_argument("--narrow", type=size_arg, default=(1024, 768))
    ap.add_argument("--times", help="comma-separated seconds instead of the show's moments")
    ap.add_argument("--sheet", help="PNG of the wide frames")
    args = ap.parse_args()

    if args.times:
        moments = [(float(t), "") for t in args.times.split(",")]
    else:
        moments = MOMENTS
    times = [t for t, _ in moments]
    tag = lambda s: "%dx%d" % s
    narrow = render_shots(args.render, args.narrow, times, os.path.join(args.out_dir, tag(args.narrow)))
    wide = render_shots(args.render, args.wide, times, os.path.join(args.out_dir, tag(args.wide)))

    print("%8s  %-11s %8s %8s" % ("time s", "stretch", "MAD", ">32 %"))
    worst = 0.0
    for (t, name), n_png, w_png in zip(moments, narrow, wide):
        a = read_rgb(n_png, None, args.narrow).astype(np.int16)
        b = middle_as_narrow(w_png, args.wide, args.narrow).astype(np.int16)
        diff = np.abs(a - b)
        mad = float(diff.mean())
        far = float((diff.max(axis=2) > 32).mean()) * 100.0
        worst = max(worst, mad)
        print("%8.1f  %-11s %8.2f %8.2f" % (t, name, mad, far))
    print("largest mean absolute difference: %.2f" % worst)

    if args.sheet:
        write_sheet(wide, [n for _, n in moments], args.wide, args.sheet)
        print("sheet: %s" % args.sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
