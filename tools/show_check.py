#!/usr/bin/python3
"""Checks a rendered video of the show as a viewer would see and hear it.

Beat: finds the flashes and the cuts in the picture and the onsets in the
video's own sound track, and prints how far each flash or cut lies from the
onset it goes with (positive: the picture comes late). Every one must lie
within one frame at 60 fps (16.7 ms).

Light: the share of lit pixels (luma above 40 of 255) in every frame; no
stretch of two seconds or more may stay under 5 % lit, except the fade-in of
the first three seconds and the fade-out of the last four.

    show_check.py VIDEO [--script demoscript] [--cues music_cues.txt]

The script names the parts for the per-part light figures, the cue file the
bar and beat of each event; both are optional. Exit status 0 when both checks
pass, 1 when one fails, 2 when the video cannot be read.
Needs ffmpeg, ffprobe and numpy (Debian: ffmpeg, python3-numpy).
"""
import argparse
import json
import re
import subprocess
import sys

import numpy as np

LIT_LUMA = 40           # a pixel brighter than this is lit
DARK_SHARE = 0.05       # a frame with fewer lit pixels than this is dark
DARK_STRETCH = 2.0      # seconds of dark frames that make a fault
FADE_IN = 3.0           # the show may open from black ...
FADE_OUT = 4.0          # ... and close to black
TOLERANCE_MS = 1000.0 / 60.0
SAMPLE_RATE = 44100
GRID = (32, 24)         # blocks for the frame's mean and its change


def fail(msg):
    print("show_check: " + msg, file=sys.stderr)
    sys.exit(2)


def probe(path):
    cmd = ["ffprobe", "-v", "error", "-show_streams", "-of", "json", path]
    try:
        out = subprocess.run(cmd, capture_output=True, check=True).stdout
    except FileNotFoundError:
        fail("ffprobe is not installed")
    except subprocess.CalledProcessError as e:
        fail("%s: cannot read the video: %s" % (path, e.stderr.decode(errors="replace").strip()))
    streams = json.loads(out)["streams"]
    video = next((s for s in streams if s["codec_type"] == "video"), None)
    audio = next((s for s in streams if s["codec_type"] == "audio"), None)
    if video is None:
        fail("%s: no picture in the file" % path)
    num, den = video["r_frame_rate"].split("/")
    return {
        "w": int(video["width"]), "h": int(video["height"]),
        "fps": float(num) / float(den),
        "vstart": float(video.get("start_time", 0) or 0),
        "astart": float(audio.get("start_time", 0) or 0) if audio else None,
    }


# --- picture ---------------------------------------------------------------

def read_frames(path, info):
    """Per frame: mean luma, lit share and a small block picture (0-255)."""
    w, h = info["w"], info["h"]
    # Full-range luma, so that black is 0 and white 255 whatever the
    # encoder's range.
    cmd = ["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-an",
           "-vf", "scale=in_range=auto:out_range=full,format=gray",
           "-f", "rawvideo", "-pix_fmt", "gray", "-"]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE)
    size = w * h
    gx, gy = GRID
    bw, bh = w // gx, h // gy
    means, lit, blocks = [], [], []
    while True:
        buf = proc.stdout.read(size)
        if len(buf) < size:
            break
        f = np.frombuffer(buf, np.uint8).reshape(h, w)
        lit.append(np.count_nonzero(f > LIT_LUMA) / size)
        b = f[:bh * gy, :bw * gx].reshape(gy, bh, gx, bw).mean(axis=(1, 3))
        blocks.append(b.astype(np.float32))
        means.append(float(b.mean()))
    proc.wait()
    if not means:
        fail("%s: no frames decoded" % path)
    return np.array(means), np.array(lit), np.array(blocks)


def running_median(x, half):
    out = np.empty_like(x)
    for i in range(len(x)):
        out[i] = np.median(x[max(0, i - half):i + half + 1])
    return out


def picture_events(means, blocks, fps):
    """Flashes, cuts and blinks in the picture.

    A flash: light swells to a peak and dies away over a few frames; timed
    at its peak, between frames by a parabola. A cut: the picture changes
    at once and stays changed; timed half a frame before the first frame
    that shows it. A blink (a negative, say): the picture changes at once
    and changes back within a third of a second; timed as a cut, at its
    start."""
    n = len(means)
    half = int(round(fps * 0.5))
    events = []

    # Flashes: peaks of the mean over the running median that fall back on
    # both sides and do not rise in one step.
    base = running_median(means, half)
    bump = means - base
    w = max(2, int(round(fps * 0.1)))
    back = max(3, int(round(fps * 0.15)))
    flash_frames = []
    for i in range(1, n - 1):
        if bump[i] < 10:
            continue
        lo, hi = max(0, i - w), min(n, i + w + 1)
        if means[i] < means[lo:hi].max() or means[i - 1] == means[i]:
            continue
        fall = means[i] - 0.6 * bump[i]
        if means[max(0, i - back):i].min() > fall or means[i + 1:i + back + 1].min() > fall:
            continue
        rise = np.abs(np.diff(means[max(0, i - back):i + 1])).max()
        drop = np.abs(np.diff(means[i:i + back + 1])).max()
        if rise > 0.75 * bump[i] and drop > 0.75 * bump[i]:
            continue  # steps up and down: a blink, not a swell
        a, b, c = means[i - 1], means[i], means[i + 1]
        denom = a - 2 * b + c
        shift = 0.5 * (a - c) / denom if denom < 0 else 0.0
        shift = max(-0.5, min(0.5, shift))
        flash_frames.append(i)
        events.append({"kind": "flash", "t": (i + shift) / fps, "frame": i, "size": bump[i]})

    # Steps: a change between two frames far above the usual motion and
    # well above the changes next to it (a flash rises over several frames).
    diff = np.zeros(n)
    diff[1:] = np.abs(blocks[1:] - blocks[:-1]).mean(axis=(1, 2))
    diff_base = running_median(diff, half)
    steps = []
    for i in range(1, n):
        d = diff[i]
        after = diff[i + 1] if i + 1 < n else 0.0
        if d > 12 and d > 4 * diff_base[i] + 4 and d > 2.2 * diff[i - 1] and d > 2.2 * after:
            steps.append(i)
    near_flash = np.zeros(n, bool)
    for i in flash_frames:
        near_flash[max(0, i - back):i + back + 1] = True
    steps = [i for i in steps if not near_flash[i]]
    blink = int(round(fps / 3))
    k = 0
    while k < len(steps):
        i = steps[k]
        # A step back to the picture before, soon after: a blink.
        j = k + 1
        while j < len(steps) and steps[j] - i <= blink:
            if np.abs(blocks[steps[j]] - blocks[i - 1]).mean() < 0.5 * diff[i]:
                break
            j += 1
        if j < len(steps) and steps[j] - i <= blink:
            events.append({"kind": "blink", "t": (i - 0.5) / fps, "frame": i, "size": diff[i]})
            k = j + 1
        else:
            events.append({"kind": "cut", "t": (i - 0.5) / fps, "frame": i, "size": diff[i]})
            k += 1
    events.sort(key=lambda e: e["t"])
    return events


# --- sound -----------------------------------------------------------------

def read_audio(path):
    cmd = ["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-vn", "-ac", "1",
           "-ar", str(SAMPLE_RATE), "-f", "f32le", "-"]
    out = subprocess.run(cmd, capture_output=True).stdout
    return np.frombuffer(out, np.float32).astype(np.float64)


def onsets(x):
    """Onsets as (time in s, strength): peaks of the spectral flux, each
    timed to the sample where its attack sets in."""
    hop, win = 220, 1024
    if len(x) < win * 2:
        return []
    frames = (len(x) - win) // hop
    idx = np.arange(win)[None, :] + hop * np.arange(frames)[:, None]
    spec = np.abs(np.fft.rfft(x[idx] * np.hanning(win), axis=1))
    logspec = np.log1p(1000 * spec)
    flux = np.zeros(frames)
    flux[1:] = np.maximum(logspec[1:] - logspec[:-1], 0).sum(axis=1)
    # Peaks standing out from their second of surroundings.
    span = int(SAMPLE_RATE / hop)
    local = np.convolve(flux, np.ones(span) / span, mode="same")
    spread = np.sqrt(np.convolve((flux - local) ** 2, np.ones(span) / span, mode="same"))
    keep = int(0.05 * SAMPLE_RATE / hop)

    # For the fine timing: the level of the 10 ms after every sample against
    # the 10 ms before it. An attack at sample n makes the ratio peak at n
    # itself, with no lag of a smoothing window.
    e = np.concatenate(([0.0], np.cumsum(x * x)))
    span_l = 441
    found = []
    for i in range(1, frames - 1):
        f = flux[i]
        if f < local[i] + 1.0 * spread[i] or f <= 0:
            continue
        if f < flux[max(0, i - keep):i + keep + 1].max():
            continue
        # The window starting at i*hop first saw the attack somewhere in
        # its span; search it, with a little room on both sides.
        lo = max(span_l, i * hop - 441)
        hi = min(len(x) - span_l, i * hop + win + 441)
        if hi <= lo:
            continue
        n = np.arange(lo, hi)
        after = e[n + span_l] - e[n]
        before = e[n] - e[n - span_l]
        ratio = np.log((after + 1e-9) / (before + 1e-9))
        k = int(np.argmax(ratio))
        if ratio[k] <= 0:
            continue
        found.append((n[k] / SAMPLE_RATE, f))
    return found


# --- script and cues -------------------------------------------------------

def script_parts(path):
    """(time in s, part names running from then on) at every change."""
    changes = []
    running = []
    with open(path) as fp:
        for line in fp:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r"(\d+)(s?)\s+(\S+)\s*(\S*)", line)
            if not m:
                continue
            t = int(m.group(1)) * (1000 if m.group(2) else 1)
            cmd, arg = m.group(3).upper(), m.group(4)
            if cmd == "START_PART" and arg not in running:
                running.append(arg)
            elif cmd == "END_PART" and arg in running:
                running.remove(arg)
            elif cmd == "END":
                running = []
            else:
                continue
            if changes and changes[-1][0] == t / 1000.0:
                changes[-1] = (t / 1000.0, list(running))
            else:
                changes.append((t / 1000.0, list(running)))
    return changes


def read_cues(path):
    cues = {}
    with open(path) as fp:
        for line in fp:
            f = line.split()
            if len(f) >= 2 and not f[0].startswith("#") and f[0] != "section":
                try:
                    cues[f[0]] = float(f[1])
                except ValueError:
                    pass
    return cues


def bar_beat(t, cues, start=0.0):
    if not cues or "beat_ms" not in cues:
        return ""
    beat = ((t + start) * 1000 - cues.get("first_beat_ms", 0)) / cues["beat_ms"]
    per_bar = int(cues.get("beats_per_bar", 4))
    nearest = int(round(beat))
    return "bar %d beat %d" % (nearest // per_bar, nearest % per_bar + 1)


# --- checks ----------------------------------------------------------------

def beat_period(found):
    """The beat's length in s, from the onsets' own periodicity: the
    shortest lag between 0.3 and 1 s (200 to 60 BPM) whose autocorrelation
    comes near the best."""
    bin_s = 0.005
    times = np.array([t for t, _ in found])
    train = np.zeros(int(times.max() / bin_s) + 2)
    for t, s in found:
        train[int(round(t / bin_s))] += s
    # Widen each onset a little, so that a few ms of jitter still correlate.
    train = np.convolve(train, np.ones(3), mode="same")
    lags = np.arange(int(0.3 / bin_s), int(1.0 / bin_s) + 1)
    ac = np.array([np.dot(train[:-k], train[k:]) for k in lags])
    best = ac.max()
    k = lags[np.nonzero(ac >= 0.85 * best)[0][0]]
    # Refine around the chosen lag.
    near = np.arange(max(1, k - 2), k + 3)
    ac_near = [np.dot(train[:-j], train[j:]) for j in near]
    return near[int(np.argmax(ac_near))] * bin_s


def check_beats(events, found, cues, window, offset_s):
    """offset_s: the show time at the video's start (a video of a part of
    the show), to place the cue file's beats."""
    print("== Flashes and cuts against the sound track's onsets ==")
    times = np.array([t for t, _ in found])
    strength = np.array([s for _, s in found])
    period = beat_period(found)
    print("beat found in the sound track: %.1f ms (%.1f BPM)" % (period * 1000, 60 / period))
    if cues and "beat_ms" in cues:
        print("beats placed by the cue file (%.1f ms from %.0f ms); each matched to the onset on it"
              % (cues["beat_ms"], cues.get("first_beat_ms", 0)))
    else:
        print("beats placed by the onsets around each event")
    print("offset = picture - onset on the nearest beat, in ms (one frame at 60 fps is %.1f ms)" % TOLERANCE_MS)
    print("%9s  %-5s  %9s  %8s  %-16s %s" % ("show s", "kind", "onset s", "offset", "music", ""))
    bad, offsets = 0, []
    for e in events:
        if cues and "beat_ms" in cues:
            # The music's own beat grid, from its cue file.
            period = cues["beat_ms"] / 1000.0
            first = cues.get("first_beat_ms", 0) / 1000.0 + offset_s
        else:
            # The beats around the event: the grid of the beat's length on
            # which the onsets of the eight seconds around it fall. Only the
            # stronger half of them vote: the beat carries the kicks.
            sel = np.abs(times - e["t"]) <= 4.0
            if not sel.any():
                print("%9.3f  %-5s  %9s  %8s  %-16s NO SOUND NEARBY" % (e["t"], e["kind"], "-", "-", ""))
                bad += 1
                continue
            sel = sel & (strength >= np.median(strength[sel]))
            rel = np.mod(times[sel], period)
            # A comb of teeth 15 ms wide slid over one beat in 2 ms steps.
            phases = np.arange(0, period, 0.002)
            d = np.abs(rel[None, :] - phases[:, None])
            d = np.minimum(d, period - d)
            score = ((d <= 0.015) * strength[sel][None, :]).sum(axis=1)
            first = phases[int(np.argmax(score))]
        beat = first + round((e["t"] - first) / period) * period
        # The onset on that beat, when there is one.
        near = np.nonzero(np.abs(times - beat) <= min(window, period / 8))[0]
        if len(near):
            ref = times[near[np.argmin(np.abs(times[near] - beat))]]
        else:
            ref = beat
        off = (e["t"] - ref) * 1000
        offsets.append(off)
        ok = abs(off) <= TOLERANCE_MS
        bad += not ok
        print("%9.3f  %-5s  %9.3f  %+8.1f  %-16s %s" % (e["t"] - offset_s, e["kind"], ref - offset_s, off,
                                                        bar_beat(ref, cues, -offset_s), "ok" if ok else "OFF THE BEAT"))
    if offsets:
        a = np.abs(offsets)
        print("%d events: median |offset| %.1f ms, largest %.1f ms; %d off the beat"
              % (len(events), np.median(a), a.max(), bad))
    else:
        print("no flashes or cuts found")
    return bad == 0


def check_light(lit, fps, parts, start=0.0):
    print()
    print("== Lit share (luma > %d of 255) ==" % LIT_LUMA)
    n = len(lit)
    length = n / fps
    t = np.arange(n) / fps + start
    dark = lit < DARK_SHARE
    # The show ends with the video, unless the script says when.
    show_end = parts[-1][0] if parts and not parts[-1][1] else start + length
    stretches = []
    i = 0
    while i < n:
        if not dark[i]:
            i += 1
            continue
        j = i
        while j < n and dark[j]:
            j += 1
        a, b = t[i], j / fps + start
        # The deliberate fades at both ends of the show do not count.
        a2, b2 = max(a, FADE_IN), min(b, show_end - FADE_OUT)
        if b2 - a2 >= DARK_STRETCH:
            stretches.append((a, b))
        i = j
    if parts:
        print("%8s %8s  %-18s %6s %6s %6s  %s" % ("from s", "to s", "parts", "min", "median", "mean", "dark s"))
        bounds = [p[0] for p in parts] + [start + length]
        for k, (p_start, names) in enumerate(parts):
            end = min(bounds[k + 1], start + length)
            sel = (t >= p_start) & (t < end)
            if not sel.any():
                continue
            s = lit[sel]
            print("%8.2f %8.2f  %-18s %5.1f%% %5.1f%% %5.1f%%  %.1f" % (
                max(p_start, start), end, "+".join(names) or "-", 100 * s.min(), 100 * np.median(s), 100 * s.mean(),
                dark[sel].sum() / fps))
    print("2 Hz samples under %d%% lit: %d of %d" % (
        100 * DARK_SHARE, int(dark[::max(1, int(round(fps / 2)))].sum()), len(dark[::max(1, int(round(fps / 2)))])))
    for a, b in stretches:
        print("DARK STRETCH %.2f s to %.2f s (%.1f s)" % (a, b, b - a))
    if not stretches:
        print("no stretch of %.0f s or more under %d%% lit (outside the first %.0f s and the last %.0f s)"
              % (DARK_STRETCH, 100 * DARK_SHARE, FADE_IN, FADE_OUT))
    return not stretches


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("video")
    ap.add_argument("--script", help="demo script, for the parts' names")
    ap.add_argument("--cues", help="the music's cue file, for bars and beats")
    ap.add_argument("--start", type=float, default=0.0,
                    help="show time in s at the video's start (for a video of a stretch of the show)")
    ap.add_argument("--window", type=float, default=0.06,
                    help="seconds around a beat searched for its onset (default 0.06; at most an eighth of a beat)")
    args = ap.parse_args()

    info = probe(args.video)
    fps = info["fps"]
    means, lit, blocks = read_frames(args.video, info)
    events = picture_events(means, blocks, fps)
    for e in events:
        e["t"] += info["vstart"]
    found = []
    if info["astart"] is not None:
        found = [(t + info["astart"], s) for t, s in onsets(read_audio(args.video))]
    cues = read_cues(args.cues) if args.cues else {}
    parts = script_parts(args.script) if args.script else []

    print("%s: %dx%d, %.3f fps, %d frames (%.2f s), %d onsets in the sound track"
          % (args.video, info["w"], info["h"], fps, len(means), len(means) / fps, len(found)))
    print()
    beats_ok = check_beats(events, found, cues, args.window, -args.start) if found else False
    if not found:
        print("no sound track: the beat check cannot run")
    light_ok = check_light(lit, fps, parts, args.start)
    print()
    print("beat check: %s; light check: %s" % ("PASS" if beats_ok else "FAIL", "PASS" if light_ok else "FAIL"))
    return 0 if beats_ok and light_ok else 1


if __name__ == "__main__":
    sys.exit(main())
