#!/usr/bin/python3
"""Writes MP3 tags with mutagen, an ID3 writer of its own, for the tag
reader's tests: each tag file beside a line of the frames it must give
("id=text" joined by a tab, in no particular order) in expected.txt. One
file is a whole MP3 of a tone that lame encoded and tagged, its tag then
rewritten as version 2.4 by mutagen, whose reading of it is the line.

Usage: make_id3_fixtures.py OUTPUT_DIR
"""
import math
import os
import struct
import subprocess
import sys
import wave

from mutagen.id3 import COMM, ID3, TALB, TIT2, TPE1, TXXX, WXXX


def tag_frames(encoding, text_encoding):
    return [
        (TIT2(encoding=text_encoding, text="Caf\u00e9 \U00010000"), "TIT2", "Caf\u00e9 \U00010000"),
        (TPE1(encoding=0, text="Ren\u00e9"), "TPE1", "Ren\u00e9"),
        (TALB(encoding=encoding, text="\u65e5\u672c"), "TALB", "\u65e5\u672c"),
        (COMM(encoding=encoding, lang="eng", desc="d", text="first"), "COMM", "first"),
        (COMM(encoding=1, lang="fra", desc="e", text="second"), "COMM", "second"),
        (TXXX(encoding=1, desc="a", text="b"), "TXXX", "b"),
        (WXXX(encoding=1, desc="home", url="http://x.test/\u00e9"), "WXXX", "http://x.test/\u00e9"),
    ]


def frame_texts(tags):
    """Each text, URL and comment frame as the reader must give it."""
    lines = []
    for frame in tags.values():
        fid = frame.FrameID
        if fid == "COMM" or fid == "TXXX":
            lines.append("%s=%s" % (fid, frame.text[0]))
        elif fid == "WXXX" or (fid.startswith("W") and hasattr(frame, "url")):
            lines.append("%s=%s" % (fid, frame.url))
        elif fid.startswith("T"):
            lines.append("%s=%s" % (fid, str(frame.text[0])))
    return lines


def tagged_song(out):
    """A second of a 22.05 kHz tone, encoded and tagged by lame."""
    wav = os.path.join(out, "tone.wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.1))) for i in range(22050)))
    name = "song-v2.4.mp3"
    path = os.path.join(out, name)
    subprocess.run(["lame", "--quiet", "--id3v2-only", "--tt", "Tone Title", "--ta", "Test Artist", "--tl",
                    "The Album", "--ty", "2024", "--tc", "a comment", "--tn", "7", wav, path], check=True)
    os.remove(wav)
    tags = ID3(path)
    tags.update_to_v24()
    tags.save(path, v2_version=4)
    read = ID3(path)
    assert read.version[1] == 4
    return name + "\t" + "\t".join(frame_texts(read))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    # Version 3 knows only encodings 0 and 1; version 4 adds 2 and 3.
    for version, encoding, text_encoding in ((3, 1, 1), (4, 2, 3)):
        name = "tag-v2.%d.id3" % version
        path = os.path.join(out, name)
        open(path, "wb").close()
        tags = ID3()
        frames = tag_frames(encoding, text_encoding)
        for frame, _, _ in frames:
            tags.add(frame)
        tags.save(path, v2_version=version)
        lines.append(name + "\t" + "\t".join("%s=%s" % (fid, text) for _, fid, text in frames))
    lines.append(tagged_song(out))
    with open(os.path.join(out, "expected.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
