#!/usr/bin/env python3
"""The fast picture against the full one, at the moments that bound it.

    scripts/quality_bounds.py RENDER OUT_DIR [--size 1024x768] [TIME...]

RENDER is a vendra-render program. For every TIME (seconds; by default four
in each of the show's three slowest stretches) it draws the frame with
--quality full and with --quality fast, and prints a table row per time:
the mean absolute difference over R, G and B in 0 to 255 steps, and the
mean of the 32x32 region that differs most. The bounds: at most 3 and at
most 24. OUT_DIR gets the frames and one contact sheet per stretch,
sheet_STRETCH.png: full, fast and their difference (times 4) side by side
at full size, a row per time. Exits 1 when a moment is out of bounds.
Needs ffmpeg.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_frames import rgb, shots  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Four moments in each slow stretch, clear of the flashes on its bars.
MOMENTS = [
    ("box+plat", ["64.5", "68.5", "72.5", "76.0"]),
    ("tunnel+cyl", ["140.5", "144.0", "148.0", "152.0"]),
    ("credits", ["158.0", "165.0", "172.0", "179.0"]),
]
MEAN_BOUND = 3.0
REGION_BOUND = 24.0
REGION = 32


def differ(a, b, w, h):
    """Mean absolute difference, and the worst 32x32 region's mean."""
    pa, pb = rgb(a), rgb(b)
    if len(pa) != len(pb) or len(pa) != w * h * 3:
        raise SystemExit("the pictures differ in size: %s %s" % (a, b))
    rw = (w + REGION - 1) // REGION
    rh = (h + REGION - 1) // REGION
    sums = [0] * (rw * rh)
    counts = [0] * (rw * rh)
    total = 0
    row_bytes = w * 3
    for y in range(h):
        ra = pa[y * row_bytes:(y + 1) * row_bytes]
        rb = pb[y * row_bytes:(y + 1) * row_bytes]
        if ra == rb:
            base = (y // REGION) * rw
            for rx in range(rw):
                counts[base + rx] += min(REGION, w - rx * REGION) * 3
            continue
        base = (y // REGION) * rw
        for rx in range(rw):
            x0 = rx * REGION * 3
            x1 = min(w, (rx + 1) * REGION) * 3
            s = sum(abs(p - q) for p, q in zip(ra[x0:x1], rb[x0:x1]))
            sums[base + rx] += s
            counts[base + rx] += x1 - x0
            total += s
    mean = total / float(w * h * 3)
    worst = max(s / float(c) for s, c in zip(sums, counts))
    return mean, worst


def sheet(rows, out):
    """rows: (full, fast, label); full size, difference times 4."""
    made = []
    for i, (full, fast, label) in enumerate(rows):
        row = out + ".row%d.png" % i
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", full, "-i", fast, "-lavfi",
                        "[0][1]blend=all_mode=difference,lutrgb=r=4*val:g=4*val:b=4*val[d];"
                        "[0][1][d]hstack=inputs=3,format=rgb24,drawtext=fontfile=%s:text='%s':x=8:y=8:"
                        "fontsize=20:fontcolor=white:box=1:boxcolor=black@0.6"
                        % (FONT, label.replace(":", "\\:")), row], check=True)
        made.append(row)
    inputs = []
    for r in made:
        inputs += ["-i", r]
    filt = "vstack=inputs=%d" % len(made) if len(made) > 1 else "null"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y"] + inputs + ["-lavfi", filt, out], check=True)
    for r in made:
        os.remove(r)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("render")
    ap.add_argument("out_dir")
    ap.add_argument("--size", default="1024x768")
    ap.add_argument("--no-sheet", action="store_true")
    ap.add_argument("times", nargs="*")
    args = ap.parse_intermixed_args()
    w, h = (int(v) for v in args.size.split("x"))
    groups = [("moments", args.times)] if args.times else MOMENTS
    all_times = [t for _, ts in groups for t in ts]
    os.makedirs(args.out_dir, exist_ok=True)
    full = shots(args.render, args.size, all_times, os.path.join(args.out_dir, "full"), ("--quality", "full"))
    fast = shots(args.render, args.size, all_times, os.path.join(args.out_dir, "fast"), ("--quality", "fast"))
    pictures = dict(zip(all_times, zip(full, fast)))
    ok = True
    print("| stretch | time s | mean abs diff | worst 32x32 region |")
    print("|---|---|---|---|")
    for name, times in groups:
        rows = []
        for t in times:
            a, b = pictures[t]
            mean, worst = differ(a, b, w, h)
            inside = mean <= MEAN_BOUND and worst <= REGION_BOUND
            ok = ok and inside
            print("| %s | %s | %.2f | %.1f%s |" % (name, t, mean, worst, "" if inside else " (out of bounds)"))
            rows.append((a, b, "%s s   full | fast | difference x4   mean %.2f, worst region %.1f"
                         % (t, mean, worst)))
        if not args.no_sheet:
            sheet(rows, os.path.join(args.out_dir, "sheet_%s.png" % name.replace("+", "_")))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
