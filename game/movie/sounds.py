"""The game's sounds, synthesized: clicks, ratchets, shots, bounces, scrapes, a
hiss, a jingle and the looping home theme. Every effect draws its noise from a
generator seeded by its own name, so each build writes the same samples and no
two effects are alike."""

import math
import random
import struct
import zlib

RATE = 22050
PEAK = 0.7  # of full scale, so that mixing and the MP3 filter keep clear of clipping


def seeded(name):
    return random.Random(zlib.crc32(name.encode()))


def envelope(i, attack, decay):
    t = i / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / decay)


def resonator(samples, frequency, damping):
    """A two-pole resonance that rings at `frequency`: the metal of the part."""
    w = 2 * math.pi * frequency / RATE
    r = math.exp(-damping / RATE)
    a1, a2 = 2 * r * math.cos(w), -r * r
    y1 = y2 = 0.0
    out = []
    for x in samples:
        y = x + a1 * y1 + a2 * y2
        out.append(y)
        y1, y2 = y, y1
    return out


def lowpass(samples, cutoff):
    alpha = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = []
    for x in samples:
        y += alpha * (x - y)
        out.append(y)
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(target, source, at):
    start = int(at * RATE)
    for i, v in enumerate(source):
        if start + i < len(target):
            target[start + i] += v


def click(rng, tone, seconds=0.06, ring=900.0):
    n = int(seconds * RATE)
    burst = [rng.uniform(-1, 1) * envelope(i, 0.0005, 0.003) for i in range(n)]
    rung = resonator(burst, tone, ring)
    return [v * envelope(i, 0, seconds / 3) for i, v in enumerate(rung)]


def ratchet(rng, clicks, spacing, tone, seconds):
    out = silence(seconds)
    for k in range(clicks):
        mix_into(out, click(rng, tone * (1 + 0.07 * k), 0.05), 0.004 + k * spacing)
    return out


def shot(rng, body, crack, seconds):
    n = int(seconds * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    bang = lowpass(noise, crack)
    thump = [math.sin(2 * math.pi * body * i / RATE * (1 - 0.4 * i / n)) for i in range(n)]
    return [(0.8 * bang[i] + 0.6 * thump[i]) * envelope(i, 0.001, seconds / 5) for i in range(n)]


def bounces(rng, tone, count, seconds):
    out = silence(seconds)
    at, gap, level = 0.0, seconds / (count + 1), 1.0
    for _ in range(count):
        ping = [v * level for v in click(rng, tone * rng.uniform(0.97, 1.03), 0.09, 250.0)]
        mix_into(out, ping, at)
        at += gap
        gap *= 0.7
        level *= 0.6
    return out


def scrape(rng, grain, seconds):
    n = int(seconds * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], grain)
    return [noise[i] * (0.6 + 0.4 * math.sin(2 * math.pi * 9 * i / RATE)) * math.sin(math.pi * i / n) for i in range(n)]


def hiss(rng, seconds):
    n = int(seconds * RATE)
    return [rng.uniform(-1, 1) * (1 - i / n) * min(1.0, i / (0.02 * RATE)) for i in range(n)]


def tone(frequency, seconds, decay, harmonics=(1.0, 0.5, 0.25)):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        v = sum(a * math.sin(2 * math.pi * frequency * (h + 1) * i / RATE) for h, a in enumerate(harmonics))
        # a short fade at both ends keeps each note free of clicks
        fade = min(1.0, i / 64, (n - 1 - i) / 64)
        out.append(v * math.exp(-i / RATE / decay) * fade)
    return out


def jingle(rng):
    out = silence(0.5)
    for k, semitone in enumerate((0, 4, 7, 12)):
        mix_into(out, tone(660 * 2 ** (semitone / 12), 0.2 - 0.03 * k, 0.08), 0.1 * k)
    return out


BEAT = 0.5  # seconds: 120 beats a minute, whole samples per beat at 22050 Hz
THEME_MEASURES = 4


def theme():
    """Four measures of four beats: a bass on each beat and a tune in eighths,
    every note ending inside its own slot, so the end meets the start."""
    out = silence(THEME_MEASURES * 4 * BEAT)
    chords = [(110.0, (0, 4, 7)), (87.31, (0, 4, 7)), (98.0, (0, 4, 7)), (82.41, (0, 3, 7))]
    tune = [0, 4, 7, 12, 7, 4, 9, 7, 0, 4, 5, 9, 12, 9, 5, 4, 2, 7, 11, 14, 11, 7, 5, 2, 4, 7, 11, 12, 11, 7, 4, 0]
    for measure, (root, triad) in enumerate(chords):
        for beat in range(4):
            at = (measure * 4 + beat) * BEAT
            mix_into(out, [0.5 * v for v in tone(root, BEAT * 0.9, 0.35)], at)
        for eighth in range(8):
            step = tune[(measure * 8 + eighth) % len(tune)]
            at = (measure * 8 + eighth) * BEAT / 2
            mix_into(out, [0.3 * v for v in tone(root * 4 * 2 ** (step / 12), BEAT / 2 * 0.9, 0.15)], at)
    return out


def weapon_shot(name, rng):
    # Each weapon its own: body pitch, brightness and length.
    kinds = {"Blunderbuss": (55, 1800, 0.5), "CoachGun": (48, 2400, 0.48), "ColtNavy": (80, 2800, 0.38),
             "Flintlock": (62, 1500, 0.5), "SAA": (90, 3400, 0.36), "Win1873": (70, 4200, 0.42)}
    body, crack, seconds = kinds[name.split("_")[0]]
    return shot(rng, body, crack, seconds)


def effect(name):
    """The samples of the sound class `name`, before levelling."""
    rng = seeded(name)
    pitch = 1800 + (zlib.crc32(name.encode()) % 2400)
    lower = name.lower()
    if name == "homeMusicTheme":
        return theme()
    if name == "FreeWeaponSFX":
        return jingle(rng)
    if name == "m249_OverHeat":
        return hiss(rng, 0.5)
    if name.endswith("_Fire") and "Cap" not in name:
        return weapon_shot(name, rng)
    if name == "ColtNavy_Cap_Fire":
        return shot(rng, 140, 5200, 0.2)
    if "bounce" in lower:
        count = 4 if "group" in lower else 3 if "twelve" in lower else 2 + len(name) % 3
        return bounces(rng, 2600 if "twelve" in lower else 3900, count, 0.3 + 0.05 * (zlib.crc32(name.encode()) % 4))
    if "rod" in lower or "horn" in lower or "ramrod" in lower or "primepan" in lower or "ballload" in lower:
        return scrape(rng, 1200 + pitch / 3, 0.25 + (zlib.crc32(name.encode()) % 20) / 100)
    if "fullcock" in lower or "full_cock" in lower or lower.endswith("_cock") or "load_prep" in lower:
        return ratchet(rng, 3, 0.05, pitch, 0.25)
    if "halfcock" in lower or "half_cock" in lower:
        return ratchet(rng, 2, 0.045, pitch * 1.1, 0.16)
    if "decock" in lower:
        return ratchet(rng, 2, 0.09, pitch * 0.8, 0.25)
    if "cylinder" in lower or "lever" in lower or "barrel" in lower or "shell" in lower or "loading" in lower:
        return ratchet(rng, 2, 0.07, pitch * 0.7, 0.22)
    if "dry" in lower:
        return click(rng, pitch * 1.3, 0.15, 400.0)
    return click(rng, pitch, 0.06 + (zlib.crc32(name.encode()) % 8) / 100)


def levelled(samples):
    top = max(1e-9, max(abs(v) for v in samples))
    return [int(round(v / top * PEAK * 32767)) for v in samples]


def write_wav(path, samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        out.write(b"data" + struct.pack("<I", len(data)) + data)
