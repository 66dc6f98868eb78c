#!/usr/bin/env python3
"""Bakes the ground that the player base's buildings stand on: four tiling ground layers, the blend map that weighs
them over the plateau, the plateau's rim around the base's terrain grid and one terrain material for each kind of world:

    python3 tools/art/base_terrain.py content/bundles/base

Each layer is a grain of brightness times a colour of its own, so that the four grains share one image, a channel each
(red dust, green gravel, blue soil, alpha scorch), and the terrain shader reads them at once; the colours go to the
material, which each world's tint multiplies. The blend map covers the plateau's square and weighs the layers by the
same channels: bare dust, the gravel along the road rings, the packed soil on each building's slot and the scorched
ground where the shuttles land and the rim crumbles. The base scene hands the map to the shaders through its terrain
blend setter. The plateau's materials take the ground blended here from the map and the layers, one image of its
colour over the square (`_TERRAIN_BLENDED`), so that a software device reads one texture a pixel for most of the
base's screen. Images land in `terrain/` and the rest in `terrain.yaml`.
"""

import math
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

LAYER_SIZE = 64
BLEND_SIZE = 128
GROUND_SIZE = 1024  # finer than the layers' grain as the materials tile it, a little over 5 texels a world unit
TILING = 0.08  # the layers' repeats a world unit
RADIUS = 92.0  # the plateau's top, as tools/art/base_models.py draws it
TERRAIN_HALF = 65.0  # half the side of the square that the base scene's terrain grid covers
SIDES = 40

# Where the slots stand in the base scene, and the road rings.
SLOTS = [(0, 0), (35, 0), (21.8, 27.4), (-7.8, 34.1), (-31.5, 15.2), (-31.5, -15.2), (-7.8, -34.1), (21.8, -27.4),
         (58, 22), (-20, 60), (-40, -50), (55, -30), (60, 55), (-50, 0), (15, -62), (-55, 38)]
ROADS = (24, 46)
PADS = [(35 * math.cos(math.radians(i * 360 / 7)), 35 * math.sin(math.radians(i * 360 / 7))) for i in range(7)]

# The dust colour of each world's ground as tools/art/base_models.py gives it, over the dust layer's brightness;
# "plain" is the player's own base.
BIOMES = {
    "plain": "#a08670",
    "forest": "#467339",
    "ice": "#f0f6ff",
    "desert": "#ffd286",
    "rocky": "#80766f",
}


def png(width, height, rows, channels):
    """A PNG of 8-bit RGB (3) or RGBA (4) rows."""
    kind = {3: 2, 4: 6}[channels]
    raw = b"".join(b"\0" + bytes(row) for row in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def lattice(seed, period):
    """Repeatable values from 0 to 1 on a square lattice that wraps every `period` cells."""
    values = {}
    state = seed
    for y in range(period):
        for x in range(period):
            state = (state * 1103515245 + 12345) % 2**31
            values[x, y] = (state >> 8) % 1000 / 999
    return values


def tiling_noise(size, octaves, seed):
    """Value noise that tiles across the image's edges, from 0 to 1."""
    total = [[0.0] * size for _ in range(size)]
    weight = 0.0
    for octave in range(octaves):
        period = 4 << octave
        grid = lattice(seed + octave * 7919, period)
        amplitude = 0.5**octave
        weight += amplitude
        for y in range(size):
            fy = y * period / size
            y0, ty = int(fy), fy - int(fy)
            ty = ty * ty * (3 - 2 * ty)
            for x in range(size):
                fx = x * period / size
                x0, tx = int(fx), fx - int(fx)
                tx = tx * tx * (3 - 2 * tx)
                a = grid[x0 % period, y0 % period]
                b = grid[(x0 + 1) % period, y0 % period]
                c = grid[x0 % period, (y0 + 1) % period]
                d = grid[(x0 + 1) % period, (y0 + 1) % period]
                top = a + (b - a) * tx
                bottom = c + (d - c) * tx
                total[y][x] += amplitude * (top + (bottom - top) * ty)
    return [[value / weight for value in row] for row in total]


# Each layer's colour, that its grain's brightness multiplies: near grey, so that the world's tint carries through.
LAYERS = {
    "dust": (1.0, 1.0, 1.0),
    "gravel": (0.92, 0.96, 1.05),
    "soil": (1.1, 0.8, 0.5),
    "scorch": (1.0, 1.0, 1.0),
}


def grain(kind, seed):
    """One layer's brightness, from 0 to 1, as rows of values."""
    noise = tiling_noise(LAYER_SIZE, 4, seed)
    rows = []
    for y in range(LAYER_SIZE):
        row = []
        for x in range(LAYER_SIZE):
            n = noise[y][x]
            if kind == "dust":
                value = 0.82 + 0.18 * n
            elif kind == "gravel":
                speck = ((x * 73856093) ^ (y * 19349663) ^ seed) % 5 == 0
                value = 0.50 + 0.30 * n + (0.25 if speck else 0.0)
            elif kind == "soil":
                value = 0.45 + 0.15 * n + 0.06 * math.sin(2 * math.pi * (y / LAYER_SIZE * 4 + n))
            else:  # scorch
                value = 0.12 + 0.22 * n * n
            row.append(max(0, min(255, round(value * 255))))
        rows.append(row)
    return rows


def grains():
    """The four layers' grains as the channels of one RGBA image, in the order of `LAYERS`."""
    layers = [grain(kind, 31 + index) for index, kind in enumerate(LAYERS)]
    return [[layer[y][x] for x in range(LAYER_SIZE) for layer in layers] for y in range(LAYER_SIZE)]


def falloff(distance, inner, outer):
    """1 within `inner`, 0 beyond `outer`, smooth between."""
    if distance <= inner:
        return 1.0
    if distance >= outer:
        return 0.0
    t = (distance - inner) / (outer - inner)
    return 1 - t * t * (3 - 2 * t)


def blend_map():
    """The RGBA weights over the plateau's square. An image's first row is its top, which the textures read at the
    square's greatest z."""
    noise = tiling_noise(BLEND_SIZE, 3, 11)
    rows = []
    for row in range(BLEND_SIZE):
        z = -RADIUS + (row + 0.5) * 2 * RADIUS / BLEND_SIZE
        pixels = []
        for column in range(BLEND_SIZE):
            x = -RADIUS + (column + 0.5) * 2 * RADIUS / BLEND_SIZE
            ragged = 3.0 * (noise[row][column] - 0.5)
            centre = math.hypot(x, z)
            gravel = max(falloff(abs(centre - road) + ragged, 3.0, 7.0) for road in ROADS)
            soil = max(falloff(math.hypot(x - sx, z - sz) + ragged, 7.0, 11.0) for sx, sz in SLOTS)
            scorch = max(max(falloff(math.hypot(x - px, z - pz) + ragged, 1.5, 4.0) for px, pz in PADS),
                         0.8 * (1 - falloff(centre + ragged, 80.0, 91.0)))
            dust = max(0.0, 1.0 - gravel - soil - scorch) + 0.05
            pixels += [round(255 * min(1.0, w)) for w in (dust, gravel, soil, scorch)]
        rows.append(pixels)
    return rows[::-1]


def sampler(rows, size, channels, wrap):
    """Bilinear sampling as the graphics device does it, at texture coordinates whose v of 1 is the image's first
    row; `wrap` repeats the image, otherwise its edges stretch."""
    texels = [[[rows[size - 1 - y][x * channels + c] / 255 for c in range(channels)] for x in range(size)]
              for y in range(size)]

    def index(i):
        return i % size if wrap else min(max(i, 0), size - 1)

    def sample(u, v):
        x, y = u * size - 0.5, v * size - 0.5
        x0, y0 = math.floor(x), math.floor(y)
        tx, ty = x - x0, y - y0
        a, b = texels[index(y0)][index(x0)], texels[index(y0)][index(x0 + 1)]
        c, d = texels[index(y0 + 1)][index(x0)], texels[index(y0 + 1)][index(x0 + 1)]
        return [(a[i] * (1 - tx) + b[i] * tx) * (1 - ty) + (c[i] * (1 - tx) + d[i] * tx) * ty for i in range(channels)]

    return sample


def blended_ground(blend, layers):
    """The plateau's square as the terrain shader colours it from the map and the layers, before the world's tint and
    the light, as RGB rows whose first is the square's greatest z."""
    weigh = sampler(blend, BLEND_SIZE, 4, wrap=False)
    grain = sampler(layers, LAYER_SIZE, 4, wrap=True)
    colours = list(LAYERS.values())
    rows = []
    for row in range(GROUND_SIZE):
        z = -RADIUS + (row + 0.5) * 2 * RADIUS / GROUND_SIZE
        pixels = []
        for column in range(GROUND_SIZE):
            x = -RADIUS + (column + 0.5) * 2 * RADIUS / GROUND_SIZE
            weights = weigh((x + RADIUS) / (2 * RADIUS), (z + RADIUS) / (2 * RADIUS))
            total = sum(weights)
            weights = [w / total for w in weights] if total > 1e-3 else [1.0, 0.0, 0.0, 0.0]
            grains = grain(x * TILING, z * TILING)
            for channel in range(3):
                value = sum(colours[i][channel] * weights[i] * grains[i] for i in range(4))
                pixels.append(max(0, min(255, round(value * 255))))
        rows.append(pixels)
    return rows[::-1]


def rim_mesh():
    """The plateau's top outside the base scene's terrain grid: a flat ring from the grid's square out to the round
    edge, a little above the model's own so that it covers it. Each side's point on the square lies on its ray from
    the centre, and the square's corners are sides' points, so the ring's inner edge is the grid's edge."""
    lift = 0.01
    outer, inner = [], []
    for i in range(SIDES):
        a = 2 * math.pi * i / SIDES
        c, s = math.cos(a), math.sin(a)
        outer.append([RADIUS * c, lift, RADIUS * s])
        reach = TERRAIN_HALF / max(abs(c), abs(s))
        inner.append([reach * c, lift, reach * s])
    vertices = inner + outer
    triangles = []
    for i in range(SIDES):
        j = (i + 1) % SIDES
        # Clockwise from above, which faces up.
        triangles += [i, SIDES + j, SIDES + i, i, j, SIDES + j]
    return vertices, triangles


def main(bundle):
    bundle = Path(bundle)
    images = bundle / "terrain"
    images.mkdir(parents=True, exist_ok=True)
    layers, blend = grains(), blend_map()
    (images / "base_terrain_blend.png").write_bytes(png(BLEND_SIZE, BLEND_SIZE, blend, 4))
    ground = blended_ground(blend, layers)
    # A JPEG, which the game decodes several times faster than a PNG of this size: the base's first frame waits on it.
    with tempfile.TemporaryDirectory() as scratch:
        lossless = Path(scratch) / "ground.png"
        lossless.write_bytes(png(GROUND_SIZE, GROUND_SIZE, ground, 3))
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", str(lossless), "-q:v", "2",
                        str(images / "base_terrain_ground.jpg")], check=True)
    (images / "base_terrain_ground.png").unlink(missing_ok=True)

    vertices, triangles = rim_mesh()
    fmt = lambda point: "[" + ", ".join(f"{v:.3f}" for v in point) + "]"
    lines = [
        "# Made by tools/art/base_terrain.py: the plateau's rim around the terrain grid, its ground layers and the blend",
        "# map that weighs them, and the terrain material of each kind of world.",
        "asset: mesh_base_rim",
        "type: Mesh",
        "Name: mesh_base_rim",
        "Vertices: [" + ", ".join(fmt(v) for v in vertices) + "]",
        "Normals: [" + ", ".join("[0.000, 1.000, 0.000]" for _ in vertices) + "]",
        "Triangles: [" + ", ".join(str(i) for i in triangles) + "]",
    ]
    lines += ["---", "image: base_terrain_blend", "file: terrain/base_terrain_blend.png"]
    lines += ["---", "image: base_terrain_ground", "file: terrain/base_terrain_ground.jpg", "filter: Bilinear"]
    for biome, colour in BIOMES.items():
        lines += [
            "---",
            f"asset: mat_base_terrain_{biome}",
            "type: Material",
            "ShaderName: Brask/Terrain",
            "Textures: {_Splat: base_terrain_ground}",
            "Keywords: [_TERRAIN_BLENDED]",
            f'Colors: {{_Color: "{colour}"}}',
        ]
    (bundle / "terrain.yaml").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/base")
