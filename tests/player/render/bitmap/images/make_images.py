#!/usr/bin/env python3
"""Writes the decoders' test images with PIL and the pixels PIL decodes from them.

Usage: make_images.py images.txt out_dir
"""
import os
import random
import struct
import sys

from PIL import Image, ImageFile


def pattern_pixel(pattern, x, y, w, h, rng):
    if pattern == "gradient":
        return (x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), (x + y) * 255 // max(w + h - 2, 1),
                255 - (x * 200 // max(w - 1, 1)))
    if pattern == "checker":
        on = ((x // 3) + (y // 3)) % 2
        return (255, 255, 255, 255) if on else (20, 40, 60, 128)
    if pattern == "noise":
        return (rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.randrange(256))
    raise ValueError(pattern)


def source_image(pattern, w, h):
    rng = random.Random(w * 1000 + h)
    image = Image.new("RGBA", (w, h))
    image.putdata([pattern_pixel(pattern, x, y, w, h, rng) for y in range(h) for x in range(w)])
    return image


def write_rgba(path, image):
    rgba = image.convert("RGBA")
    with open(path, "wb") as out:
        out.write(struct.pack("<II", rgba.width, rgba.height))
        out.write(rgba.tobytes())


def write_raw(path, image):
    with open(path, "wb") as out:
        out.write(struct.pack("<II", image.width, image.height))
        out.write(image.tobytes())


def save_png(source, path, options):
    mode = options.get("mode", "RGBA")
    params = {}
    if "maxblock" in options:
        ImageFile.MAXBLOCK = int(options["maxblock"])
    if mode == "P":
        image = source.convert("RGB").quantize(colors=1 << int(options.get("bits", 8)))
        if "bits" in options:
            params["bits"] = int(options["bits"])
        if options.get("transparency") == "palette":
            params["transparency"] = bytes(range(0, 256, 16))
    else:
        image = source.convert(mode)
        if options.get("transparency") == "key":
            params["transparency"] = image.getpixel((0, 0))
    image.save(path, "PNG", **params)
    ImageFile.MAXBLOCK = 65536


def save_gif(source, path, options):
    frames = int(options.get("frames", 1))
    images = []
    for index in range(frames):
        frame = source.rotate(90 * index) if index else source
        images.append(frame.convert("RGB").quantize(colors=64))
    params = {"interlace": int(options.get("interlace", 1))}
    if options.get("transparency") == "corner":
        # The corner's colour becomes transparent; PIL's palette optimisation
        # would drop an index that no pixel uses.
        params["transparency"] = images[0].getpixel((0, 0))
        params["optimize"] = False
    if frames > 1:
        params.update(save_all=True, append_images=images[1:], duration=100, loop=0)
    images[0].save(path, "GIF", **params)


def save_jpeg(source, path, options):
    mode = options.get("mode", "RGB")
    params = {"quality": int(options.get("quality", 85))}
    if "subsampling" in options:
        params["subsampling"] = int(options["subsampling"])
    if options.get("progressive") == "1":
        params["progressive"] = True
    source.convert(mode).save(path, "JPEG", **params)


def reduced(path, scale):
    image = Image.open(path)
    want = ((image.width + scale - 1) // scale, (image.height + scale - 1) // scale)
    # draft keeps at least the size asked for, so ask for the rounded-down one.
    image.draft(image.mode, (image.width // scale, image.height // scale))
    if image.size != want:
        raise SystemExit(f"{path}: PIL reduced to {image.size}, not {want}")
    return image


def main():
    spec_path, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for line in open(spec_path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, w, h, pattern, kind, *rest = line.split()
        options = dict(item.split("=", 1) for item in rest)
        source = source_image(pattern, int(w), int(h))
        extension = {"png": "png", "gif": "gif", "jpeg": "jpg"}[kind]
        path = os.path.join(out_dir, f"{name}.{extension}")
        {"png": save_png, "gif": save_gif, "jpeg": save_jpeg}[kind](source, path, options)
        decoded = Image.open(path)
        if kind == "jpeg" and decoded.mode == "CMYK":
            write_raw(os.path.join(out_dir, f"{name}.cmyk"), decoded)
        else:
            write_rgba(os.path.join(out_dir, f"{name}.rgba"), decoded)
        if kind == "jpeg" and decoded.mode != "CMYK":
            for scale in (2, 4, 8):
                write_rgba(os.path.join(out_dir, f"{name}.r{scale}.rgba"), reduced(path, scale))
    with open(os.path.join(out_dir, "stamp"), "w") as stamp:
        stamp.write("done\n")


main()
