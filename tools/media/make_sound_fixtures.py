#!/usr/bin/env python3
"""Writes ADPCM and Nellymoser sound data (<name>.adpcm, <name>.nelly: the
bytes a DefineSound record carries) and ffmpeg's decoding of each as
little-endian 16-bit interleaved samples (<name>.ffmpeg.raw).

    make_sound_fixtures.py [--no-reference] <output folder>

The "encoded" fixtures are one block of ffmpeg's own ADPCM encoder (4-bit
codes) over a synthesized chord; the "codes" fixtures are several blocks of
pseudo-random codes of every width, whose lengths end on a whole frame so
that no decoder has to guess about a cut one. ffmpeg decodes the bytes from
an FLV file holding them as one audio packet. The Nellymoser data is ten
64-byte frames of ffmpeg's encoder over a chord at 8 kHz.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 22050
BLOCK = 4096


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.PIPE)


def flv_audio_packets(flv):
    """The payloads of the audio tags of an FLV file, without their flag byte."""
    at = struct.unpack(">I", flv[5:9])[0] + 4
    packets = []
    while at + 11 <= len(flv):
        kind = flv[at]
        size = int.from_bytes(flv[at + 1:at + 4], "big")
        if kind == 8:
            packets.append(flv[at + 12:at + 11 + size])
        at += 11 + size + 4
    return packets


def flv_holding(payload, channels, codec):
    """An FLV file with payload as its one audio packet (16-bit; 44 kHz, which
    the 8 kHz Nellymoser codec overrides)."""
    flags = (codec << 4) | (3 << 2) | (1 << 1) | (channels - 1)
    body = bytes([flags]) + payload
    tag = bytes([8]) + len(body).to_bytes(3, "big") + bytes(7) + body
    return b"FLV\x01\x04" + struct.pack(">I", 9) + bytes(4) + tag + struct.pack(">I", len(tag))


def ffmpeg_encoded(codec, rate, channels, folder):
    source = "0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1375*t)"
    if channels == 2:
        source += "|0.4*sin(2*PI*330*t)*sin(2*PI*3*t)"
    out = os.path.join(folder, "encoded.flv")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", f"aevalsrc={source}:s={rate}:d=0.5",
         "-c:a", codec, "-f", "flv", out])
    with open(out, "rb") as f:
        return flv_audio_packets(f.read())


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in reversed(range(count)):
            self.bits.append((value >> i) & 1)

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def random_codes(bits, channels, frames, seed):
    """frames frames of random codes."""
    rng = random.Random(seed)
    writer = BitWriter()
    writer.put(bits - 2, 2)
    for frame in range(frames):
        for _ in range(channels):
            if frame % BLOCK == 0:
                writer.put(rng.randrange(-20000, 20000) & 0xFFFF, 16)
                writer.put(rng.randrange(0, 64), 6)
            else:
                writer.put(rng.randrange(0, 1 << bits), bits)
    return writer.bytes()


def whole_frame_length(bits, channels, around):
    """A frame count near around whose last byte's padding holds no code, or
    a whole frame of them."""
    frames = around
    while True:
        blocks, rest = divmod(frames, BLOCK)
        used = 2 + channels * (blocks * (22 + (BLOCK - 1) * bits) + (22 + (rest - 1) * bits if rest else 0))
        padding = -used % 8
        if rest > 1 and (padding < bits or padding >= bits * channels):
            return frames
        frames += 1


def fixtures(folder):
    yield "encoded-mono.adpcm", ffmpeg_encoded("adpcm_swf", RATE, 1, folder)[0], 1
    yield "encoded-stereo.adpcm", ffmpeg_encoded("adpcm_swf", RATE, 2, folder)[0], 2
    for bits in (2, 3, 4, 5):
        for channels in (1, 2):
            frames = whole_frame_length(bits, channels, 2 * BLOCK + 1000 + 37 * bits)
            name = f"codes{bits}-{'stereo' if channels == 2 else 'mono'}.adpcm"
            yield name, random_codes(bits, channels, frames, bits * 10 + channels), channels
    nellymoser = b"".join(ffmpeg_encoded("nellymoser", 8000, 1, folder))
    yield "chord-8000.nelly", nellymoser[:640], 1


def main():
    args = sys.argv[1:]
    reference = "--no-reference" not in args
    args = [a for a in args if a != "--no-reference"]
    out = args[0]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, data, channels in fixtures(scratch):
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            if not reference:
                continue
            stem, kind = os.path.splitext(name)
            flv = os.path.join(scratch, stem + ".flv")
            with open(flv, "wb") as f:
                f.write(flv_holding(data, channels, 1 if kind == ".adpcm" else 5))
            run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", flv, "-f", "s16le", "-c:a", "pcm_s16le",
                 os.path.join(out, stem + ".ffmpeg.raw")])


if __name__ == "__main__":
    main()
