#!/usr/bin/env python3
"""Frame times of two quality levels side by side, stretch by stretch.

    scripts/quality_report.py AUTO.txt FULL.txt [LIMIT_MS]

Each file is a frame-time table of vendra-render --report (PREFIX.txt). The
output is one table: for every stretch its frames, median and 95th
percentile under auto and under full, and whether auto's 95th percentile
is within LIMIT_MS (default 16.7, a 60 Hz screen's frame).
"""
import sys


def read_table(fname):
    """The title line and, for every stretch, (frames, median, p95)."""
    with open(fname) as f:
        lines = f.read().splitlines()
    rows = {}
    order = []
    for line in lines[2:]:
        cols = line.split()
        if len(cols) < 4:
            continue
        name = " ".join(cols[:-5]) if len(cols) > 6 else cols[0]
        try:
            frames, median, p95 = int(cols[-5]), float(cols[-4]), float(cols[-3])
        except ValueError:
            continue
        rows[name] = (frames, median, p95)
        order.append(name)
    return lines[0] if lines else "", order, rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 16.7
    title, order, auto = read_table(sys.argv[1])
    _, full_order, full = read_table(sys.argv[2])
    for name in full_order:
        if name not in auto:
            order.append(name)
    print(title.replace("Frame times", "Frame times, quality auto and full side by side,"))
    print("%-22s %9s %9s %9s %9s %9s   %s" % ("parts", "frames", "auto med", "auto p95", "full med",
                                            "full p95", "auto p95 <= %.1f ms" % limit))
    for name in order:
        a = auto.get(name)
        f = full.get(name)
        cells = [("%9d" % (a or f)[0])]
        cells += ["%9.2f" % a[1], "%9.2f" % a[2]] if a else ["%9s" % "-"] * 2
        cells += ["%9.2f" % f[1], "%9.2f" % f[2]] if f else ["%9s" % "-"] * 2
        verdict = ("yes" if a[2] <= limit else "no") if a else "-"
        print("%-22s %s   %s" % (name, " ".join(cells), verdict))


if __name__ == "__main__":
    main()
