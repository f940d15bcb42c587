#!/usr/bin/python3
"""Isosurface extraction: this engine's against scikit-image's marching_cubes.

Runs both, one after the other in one go, on the same volumes of dimension
64 and 128 (metaballs like the box part's, and a gyroid, whose surface
crosses most cells), and prints per volume the best of several timings (processor time
of the working thread, which a busy machine disturbs far less than the real
clock), the speed ratio, the triangle counts and how far the two surfaces lie apart.

    bench/iso_vs_skimage.py BUILD_DIR/bench/iso_extract [REPEATS]

scikit-image (Debian's python3-skimage) and scipy are needed here only; the
build does not use them. scikit-image's classic table ("lorensen") makes
the same triangles as the engine; its default ("lewiner") resolves the
ambiguous cases differently and is timed for reference.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.spatial import cKDTree
from skimage.measure import marching_cubes


def metaballs(n):
    # Four inverse-square sources and weak walls, as the box part draws them,
    # on the grid's own coordinates (the box spans +-5.65).
    c = np.linspace(-5.65, 5.65, n, dtype=np.float32)
    z, y, x = np.meshgrid(c, c, c, indexing="ij")
    src = [((2.1, 1.0, -0.8), 1.6), ((-1.9, 0.4, 1.2), 1.3),
           ((0.3, -2.2, 0.5), 1.8), ((-0.6, 1.9, -1.7), 1.4)]
    f = np.zeros_like(x)
    for (px, py, pz), e in src:
        f += e / ((x - px) ** 2 + (y - py) ** 2 + (z - pz) ** 2 + 1e-6)
    for a in (x, y, z):
        f += 0.5 * (1.0 / (a - 6.75) ** 2 + 1.0 / (a + 6.75) ** 2)
    return f.astype(np.float32), 0.8


def gyroid(n):
    c = np.linspace(0.0, 4.0 * np.pi, n, dtype=np.float32)
    z, y, x = np.meshgrid(c, c, c, indexing="ij")
    f = np.sin(x) * np.cos(y) + np.sin(y) * np.cos(z) + np.sin(z) * np.cos(x)
    return f.astype(np.float32), 0.1


def best_time(fn, repeats):
    times = []
    result = None
    for _ in range(repeats):
        start = time.thread_time()
        result = fn()
        times.append((time.thread_time() - start) * 1000.0)
    return min(times), result


def run_engine(exe, vol, level, repeats, workdir):
    n = vol.shape[0]
    vol_fname = os.path.join(workdir, "vol.raw")
    mesh_fname = os.path.join(workdir, "mesh.bin")
    vol.tofile(vol_fname)
    out = subprocess.run([exe, vol_fname, str(n), repr(float(level)), str(repeats), mesh_fname],
                         check=True, capture_output=True, text=True).stdout
    fields = dict(kv.split("=") for kv in out.split())
    with open(mesh_fname, "rb") as fp:
        nv, nt = np.frombuffer(fp.read(8), dtype=np.uint32)
        verts = np.frombuffer(fp.read(12 * int(nv)), dtype=np.float32).reshape(-1, 3)
        tris = np.frombuffer(fp.read(12 * int(nt)), dtype=np.uint32).reshape(-1, 3)
    return float(fields["best_ms"]), verts, tris


def surface_gap(a, b):
    """Largest distance from a vertex of either surface to the nearest vertex
    of the other, in cells."""
    if len(a) == 0 or len(b) == 0:
        return float("inf") if len(a) != len(b) else 0.0
    return max(cKDTree(b).query(a)[0].max(), cKDTree(a).query(b)[0].max())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    print("%-10s %4s %9s %9s %9s %7s %7s %10s %10s %9s" % (
        "volume", "dim", "engine", "lorensen", "lewiner", "ratio", "ratio", "triangles",
        "lorensen", "gap"))
    print("%-10s %4s %9s %9s %9s %7s %7s %10s %10s %9s" % (
        "", "", "ms", "ms", "ms", "lor.", "lew.", "engine", "triangles", "cells"))
    ok = True
    with tempfile.TemporaryDirectory() as workdir:
        for n in (64, 128):
            for name, make in (("metaballs", metaballs), ("gyroid", gyroid)):
                vol, level = make(n)
                t_eng, verts, tris = run_engine(exe, vol, level, repeats, workdir)
                t_lor, (sv, sf, _, _) = best_time(
                    lambda: marching_cubes(vol, level, method="lorensen"), repeats)
                t_lew, _ = best_time(lambda: marching_cubes(vol, level, method="lewiner"), repeats)
                # scikit-image gives (axis 0, 1, 2) = (z, y, x).
                gap = surface_gap(verts, sv[:, ::-1].astype(np.float32))
                same = len(tris) == len(sf) and gap < 0.01
                ok = ok and same
                print("%-10s %4d %9.2f %9.2f %9.2f %6.2fx %6.2fx %10d %10d %9.2g%s" % (
                    name, n, t_eng, t_lor, t_lew, t_lor / t_eng, t_lew / t_eng, len(tris),
                    len(sf), gap, "" if same else "  DIFFERENT"))
    print("best of %d runs each, processor time of the working thread; "
          "ratio = scikit-image's time / the engine's" % repeats)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
