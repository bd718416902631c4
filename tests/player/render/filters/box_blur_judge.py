# The judge of the software box blur: PIL's BoxBlur over the same pixels.
# Each line of the job list names an input file of raw 4-byte pixels, the
# output file, the image's side, the box radius and how many times to blur.
# The four bytes of a pixel are blurred as independent channels, so their
# order does not matter.
import sys

from PIL import Image, ImageFilter


def main(jobs_path):
    with open(jobs_path) as jobs:
        for line in jobs:
            source, target, side, radius, passes = line.split()
            side = int(side)
            with open(source, "rb") as f:
                image = Image.frombytes("RGBA", (side, side), f.read())
            for _ in range(int(passes)):
                image = image.filter(ImageFilter.BoxBlur(float(radius)))
            with open(target, "wb") as f:
                f.write(image.tobytes())


if __name__ == "__main__":
    main(sys.argv[1])
