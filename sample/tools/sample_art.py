"""What the sample's picture writers share: drawing large and shrinking with smooth edges, and tiling noise.

Every picture is drawn from fixed numbers and seeded randoms alone, so that a writer run twice writes the same bytes.
"""

import random

from PIL import Image

# Pictures are drawn this many times larger than they are kept, then shrunk, for smooth edges.
SCALE = 4


def canvas(width, height, ground=(0, 0, 0, 0)):
    """An RGBA image SCALE times the kept size, for drawing with coordinates of the kept size times SCALE."""
    return Image.new("RGBA", (width * SCALE, height * SCALE), ground)


def shrunk(picture):
    """The picture at 1 / SCALE of its size. Shrinking through premultiplied alpha keeps clear pixels' colours out
    of the edges."""
    width, height = picture.size
    return picture.convert("RGBa").resize((width // SCALE, height // SCALE), Image.LANCZOS).convert("RGBA")


def tiling_noise(size, cells, seed):
    """A greyscale image of value noise in 0..255 that tiles: `cells` random values a side, smoothly interpolated,
    wrapping at the edges."""
    rng = random.Random(seed)
    values = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    image = Image.new("L", (size, size))
    pixels = image.load()
    step = size / cells
    for y in range(size):
        for x in range(size):
            fx, fy = x / step, y / step
            x0, y0 = int(fx), int(fy)
            tx, ty = fx - x0, fy - y0
            tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
            x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
            top = values[y0][x0] * (1 - tx) + values[y0][x1] * tx
            bottom = values[y1][x0] * (1 - tx) + values[y1][x1] * tx
            pixels[x, y] = int(255 * (top * (1 - ty) + bottom * ty))
    return image
