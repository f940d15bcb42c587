#!/usr/bin/python3
"""Runs the engine's image reader on every image file under a folder and
compares what it decodes with Pillow (Debian's python3-pil).

For each format (by file name extension) it counts the files that load, that
are refused with a message, that are refused silently, and that crash or
hang the reader; for the files both readers decode it compares the pixels
(RGBA, 8 bits a channel).

    tools/image_check/check_images.py FOLDER [--decoder build/tools/image_check/image_decode] [-v]

The decoder is the project's image_decode tool (built with `make build`).
Exit status 0 when nothing crashed or hung, else 1.
"""
import argparse
import os
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:  # the counts still work without the comparison
    Image = None

FORMATS = {
    '.png': 'png',
    '.jpg': 'jpeg', '.jpeg': 'jpeg', '.jpe': 'jpeg',
    '.tga': 'tga',
    '.ppm': 'pnm', '.pgm': 'pnm', '.pbm': 'pnm', '.pnm': 'pnm',
}

# Largest per-channel difference that still counts as the same pixels: JPEG
# decoders may round their colour conversion and upsampling differently.
TOLERANCE = {'jpeg': 3}


def read_pam(path):
    with open(path, 'rb') as f:
        data = f.read()
    end = data.index(b'ENDHDR\n') + len(b'ENDHDR\n')
    fields = dict(line.split(' ', 1) for line in data[:end].decode().splitlines()[1:-1])
    return int(fields['WIDTH']), int(fields['HEIGHT']), data[end:]


def pillow_rgba(path):
    """The file's pixels as Pillow decodes them, or None with its reason."""
    if Image is None:
        return None, 'python3-pil is not installed'
    try:
        with Image.open(path) as im:
            im.load()
            if im.mode in ('I', 'I;16', 'I;16B', 'I;16L'):
                # 16-bit grey: the engine keeps the top 8 bits
                im = im.point(lambda v: v * (1 / 256)).convert('L')
            return (im.width, im.height, im.convert('RGBA').tobytes()), None
    except Exception as e:  # Pillow's refusals come as any exception
        return None, '%s: %s' % (type(e).__name__, e)


def compare(ours, theirs, tolerance):
    """(same, text) for two decodings."""
    (w, h, a), (pw, ph, b) = ours, theirs
    if (w, h) != (pw, ph):
        return False, 'size %dx%d, Pillow %dx%d' % (w, h, pw, ph)
    worst = [0, 0, 0, 0]
    for i in range(0, len(a), 4):
        for c in range(4):
            d = abs(a[i + c] - b[i + c])
            if d > worst[c]:
                worst[c] = d
    same = max(worst) <= tolerance
    return same, 'largest difference R %d G %d B %d A %d' % tuple(worst)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_decoder = os.path.join(here, '..', '..', 'build', 'tools', 'image_check', 'image_decode')
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('folder')
    ap.add_argument('--decoder', default=default_decoder)
    ap.add_argument('-v', '--verbose', action='store_true', help='list every file')
    args = ap.parse_args()
    if not os.access(args.decoder, os.X_OK):
        sys.exit('check_images: %s is missing; build it with `make build`' % args.decoder)

    keys = ['files', 'load', 'message', 'silent', 'crash', 'compared', 'same', 'differ',
            'pillow refuses']
    counts = {}
    notes = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.pam')
        for root, _, names in sorted(os.walk(args.folder)):
            for name in sorted(names):
                fmt = FORMATS.get(os.path.splitext(name)[1].lower())
                if not fmt:
                    continue
                path = os.path.join(root, name)
                c = counts.setdefault(fmt, dict.fromkeys(keys, 0))
                c['files'] += 1
                try:
                    run = subprocess.run([args.decoder, path, out], capture_output=True, timeout=60)
                    rc, err = run.returncode, run.stderr.decode(errors='replace').strip()
                except subprocess.TimeoutExpired:
                    rc, err = None, 'hung'
                if rc == 0:
                    c['load'] += 1
                    theirs, why = pillow_rgba(path)
                    if theirs is None:
                        c['pillow refuses'] += 1
                        notes.append('%s: loads; Pillow refuses (%s)' % (path, why))
                        continue
                    c['compared'] += 1
                    same, text = compare(read_pam(out), theirs, TOLERANCE.get(fmt, 0))
                    c['same' if same else 'differ'] += 1
                    if not same or args.verbose:
                        notes.append('%s: %s: %s' % (path, 'same' if same else 'DIFFERS', text))
                elif rc == 1 and err:
                    c['message'] += 1
                    if args.verbose:
                        notes.append('%s: refused: %s' % (path, err.splitlines()[-1]))
                elif rc == 1:
                    c['silent'] += 1
                    notes.append('%s: REFUSED SILENTLY' % path)
                else:
                    c['crash'] += 1
                    notes.append('%s: CRASHED OR HUNG (status %s) %s' % (path, rc, err[-200:]))

    for line in notes:
        print(line)
    print()
    print('| format | ' + ' | '.join(keys) + ' |')
    print('|---' * (len(keys) + 1) + '|')
    total = dict.fromkeys(keys, 0)
    for fmt in sorted(counts):
        print('| %s | ' % fmt + ' | '.join(str(counts[fmt][k]) for k in keys) + ' |')
        for k in keys:
            total[k] += counts[fmt][k]
    print('| all | ' + ' | '.join(str(total[k]) for k in keys) + ' |')
    return 1 if total['crash'] else 0


if __name__ == '__main__':
    sys.exit(main())
