#!/usr/bin/env python3
"""Bakes the surfaces of the sector's planets and asteroids, and writes the meshes, materials and node objects that
wear them:

    python3 tools/art/planet_art.py content/bundles/sector_map

Each surface is fractal noise sampled on the sphere itself, so that it has no seam, and coloured through the planet's
own ramp: oceans, land and ice caps for a living world, bands for a gas giant, cracks for a molten one. The
atmosphere is the lit shader's rim in the planet's air colour, which brightens the limb as the camera circles, and
costs no second draw. Asteroids are lumpy rocks in a cratered surface. Each sector's sky, the far backdrop below its
nodes, is a nebula of its own colours that tiles, with as many stars as its region is dense. Images land in `planets/`,
the skies' materials in `skies.yaml` and the rest in `planets.yaml`.
"""

import math
import sys
from pathlib import Path

import numpy as np
from PIL import Image

WIDTH, HEIGHT = 512, 256
RADIUS = 30.0  # as the globe that the node objects scale

# name: kind, ramp (height -> colour), air colour with strength, seed
PLANETS = {
    "aurelon_prime": ("living", [(0.0, "#0b2350"), (0.47, "#1f5fa0"), (0.5, "#d8c890"), (0.54, "#4f8a3a"),
                                 (0.68, "#2f5a2a"), (0.8, "#7a6a52"), (0.9, "#ffffff")], "#7fb8ffb0", 1),
    "castellan": ("rocky", [(0.0, "#5a2a14"), (0.4, "#a45a2a"), (0.6, "#d89a5a"), (0.8, "#f0cf94"),
                            (1.0, "#fff0d0")], "#ffb07a70", 2),
    "velmora": ("icy", [(0.0, "#2a5a8a"), (0.45, "#7ab0d8"), (0.6, "#d8ecf8"), (1.0, "#ffffff")], "#a8f0ffa0", 3),
    "ossel": ("molten", [(0.0, "#ffcf4a"), (0.08, "#ff6a1a"), (0.16, "#5a1a0a"), (0.4, "#2a1a16"),
                         (1.0, "#4a3a34")], "#ff7a3a90", 4),
    "quillan": ("banded", [(0.0, "#6a4a2a"), (0.3, "#c8a070"), (0.5, "#f0dcb0"), (0.7, "#b07850"),
                           (1.0, "#e8c898")], "#ffe0b080", 5),
    "brume": ("banded", [(0.0, "#3a2a5a"), (0.35, "#7a5aa8"), (0.6, "#c8a8e8"), (0.8, "#8a6ab8"),
                         (1.0, "#e8d8ff")], "#d0b0ffb0", 6),
    "tarnhollow": ("rocky", [(0.0, "#2a2a2e"), (0.35, "#54545a"), (0.6, "#8a8a8e"), (0.85, "#b8b4ae"),
                             (1.0, "#e0dcd4")], "#c8d0e040", 7),
    "farrow": ("living", [(0.0, "#06302e"), (0.45, "#0f6a64"), (0.5, "#c8c080"), (0.55, "#2f7a2a"),
                          (0.75, "#1a4a1a"), (0.92, "#dfe8e0")], "#8affd0a0", 8),
    "karsek": ("foundry", [(0.0, "#141210"), (0.4, "#2e2822"), (0.65, "#4a3e32"), (0.85, "#6a5a48"),
                           (1.0, "#8a7a66")], "#ff8a4a90", 9),
    "vesk": ("rocky", [(0.0, "#28322e"), (0.35, "#4e5c54"), (0.6, "#7c8a7c"), (0.85, "#a8b0a0"),
                       (1.0, "#d4d8c8")], "#b0e8d860", 10),
    "drossmere": ("rocky", [(0.0, "#1e1416"), (0.35, "#4a2a26"), (0.6, "#7a4432"), (0.85, "#a86a4a"),
                            (1.0, "#d8a07a")], "#ff6a5a60", 12),
    "kethra": ("molten", [(0.0, "#ffe07a"), (0.1, "#ff8a2a"), (0.2, "#6a2a10"), (0.45, "#2e1e1a"),
                          (1.0, "#3e2e2a")], "#ffa04a90", 13),
}
# sector: empty space, the two colours of its clouds, its stars (its region's density), seed. Each sector's scene
# (content/bundles/sector_map/scene.yaml) names its own.
SKIES = {
    "aurelon": ("#06081a", "#5a3a8a", "#b08a3a", 360, 11),
    "velmora": ("#040c18", "#1a5a8a", "#3aa8b0", 240, 21),
    "quillan": ("#0c0806", "#8a4a1a", "#6a2a4a", 240, 31),
    "tarnhollow": ("#040508", "#2a3448", "#3a3a3e", 120, 41),
    "karsek": ("#0c0406", "#8a1a1a", "#a04a14", 240, 51),
}


def hex_rgb(text):
    return [int(text[i:i + 2], 16) / 255 for i in (1, 3, 5)]


class Noise:
    """Value noise on a lattice in three dimensions, smoothly interpolated."""

    def __init__(self, seed):
        rng = np.random.default_rng(seed)
        self.table = rng.random(256 ** 2).astype(np.float32)
        self.perm = rng.permutation(256)

    def _at(self, x, y, z):
        i = (self.perm[x & 255] + self.perm[(y * 7) & 255] * 256 + self.perm[(z * 13) & 255] * 31) % self.table.size
        return self.table[i]

    def sample(self, p):
        x, y, z = p
        xi, yi, zi = np.floor(x).astype(int), np.floor(y).astype(int), np.floor(z).astype(int)
        fx, fy, fz = x - xi, y - yi, z - zi
        fx, fy, fz = (f * f * (3 - 2 * f) for f in (fx, fy, fz))
        total = 0
        for dx in (0, 1):
            for dy in (0, 1):
                for dz in (0, 1):
                    weight = (fx if dx else 1 - fx) * (fy if dy else 1 - fy) * (fz if dz else 1 - fz)
                    total = total + weight * self._at(xi + dx, yi + dy, zi + dz)
        return total

    def fractal(self, p, octaves=6, frequency=2.0):
        total, amplitude, norm = 0, 1.0, 0
        for octave in range(octaves):
            total = total + amplitude * self.sample(p * frequency + octave * 17.3)
            norm += amplitude
            amplitude *= 0.5
            frequency *= 2.03
        return total / norm


def sphere_points():
    lon = (np.arange(WIDTH) + 0.5) / WIDTH * 2 * math.pi
    lat = (0.5 - (np.arange(HEIGHT) + 0.5) / HEIGHT) * math.pi
    lon, lat = np.meshgrid(lon, lat)
    return np.stack([np.cos(lat) * np.cos(lon), np.sin(lat), np.cos(lat) * np.sin(lon)]), lat


def ramp(values, stops):
    keys = [key for key, _ in stops]
    colours = np.array([hex_rgb(colour) for _, colour in stops])
    return np.stack([np.interp(values, keys, colours[:, channel]) for channel in range(3)], axis=-1)


def surface(kind, stops, seed):
    noise = Noise(seed)
    p, lat = sphere_points()
    height = noise.fractal(p)
    height = (height - height.min()) / (height.max() - height.min())
    if kind == "banded":
        warp = noise.fractal(p * 1.5, octaves=4) - 0.5
        bands = 0.5 + 0.5 * np.sin(lat * 9 + warp * 3.0) * 0.8 + (height - 0.5) * 0.3
        return ramp(np.clip(bands, 0, 1), stops)
    if kind == "molten":
        cracks = np.abs(noise.fractal(p * 1.4, octaves=5) - 0.5) * 2
        return ramp(np.clip(cracks * 1.2 + (height - 0.5) * 0.2, 0, 1), stops)
    if kind == "living":
        caps = np.clip((np.abs(lat) - 1.15) * 3, 0, 1)
        colour = ramp(height, stops)
        return colour * (1 - caps[..., None]) + caps[..., None]
    if kind == "icy":
        streaks = noise.fractal(p * np.array([[[1]], [[4]], [[1]]]), octaves=4)
        return ramp(np.clip(height * 0.7 + streaks * 0.4, 0, 1), stops)
    if kind == "foundry":
        # Soot-dark land under drifting smoke, lit by the glow of smelters along its seams.
        colour = ramp(height, stops)
        seams = np.clip(1 - np.abs(noise.fractal(p * 2.2, octaves=4) - 0.5) * 14, 0, 1) ** 2
        sparks = np.clip((noise.fractal(p * 9, octaves=2) - 0.6) * 5, 0, 1) * (height > 0.35)
        glow = np.clip(seams * 0.9 + sparks, 0, 1)[..., None]
        colour = colour * (1 - glow) + glow * np.array(hex_rgb("#ff9a3a"))
        smoke = np.clip(0.5 + 0.5 * np.sin(lat * 6 + noise.fractal(p * 1.2, octaves=3) * 6) - 0.35, 0, 1)
        return colour * (1 - smoke[..., None] * 0.5) + smoke[..., None] * 0.5 * np.array(hex_rgb("#5a5048"))
    craters = np.clip(1 - np.abs(noise.fractal(p * 3, octaves=3) - 0.5) * 6, 0, 1) ** 3
    return ramp(np.clip(height - craters * 0.25, 0, 1), stops)


def tiling_noise(size, period, octaves, seed):
    """Fractal value noise on a square that tiles: the lattice wraps at every octave's period."""
    rng = np.random.default_rng(seed)
    total, amplitude, norm = np.zeros((size, size)), 1.0, 0.0
    for octave in range(octaves):
        cells = period * 2 ** octave
        lattice = rng.random((cells, cells))
        at = np.arange(size) * cells / size
        i0 = np.floor(at).astype(int)
        f = at - i0
        f = f * f * (3 - 2 * f)
        i1 = (i0 + 1) % cells
        rows0, rows1 = lattice[i0], lattice[i1]
        top = rows0[:, i0] * (1 - f)[None, :] + rows0[:, i1] * f[None, :]
        bottom = rows1[:, i0] * (1 - f)[None, :] + rows1[:, i1] * f[None, :]
        total += amplitude * (top * (1 - f)[:, None] + bottom * f[:, None])
        norm += amplitude
        amplitude *= 0.55
    return total / norm


def nebula(space, cloud, veil_colour, stars, seed, size=1024):
    """A sector's far backdrop: dark space with drifting clouds of two colours, and bright stars."""
    clouds = tiling_noise(size, 3, 7, seed)
    veil = tiling_noise(size, 2, 6, seed + 1)
    dust = tiling_noise(size, 5, 5, seed + 2)
    colour = np.array(hex_rgb(space)) + (np.clip(clouds - 0.45, 0, 1) * 1.6)[..., None] * np.array(hex_rgb(cloud))
    colour += (np.clip(veil - 0.5, 0, 1) * 1.4)[..., None] * np.array(hex_rgb(veil_colour))
    colour *= (0.6 + 0.6 * dust)[..., None]
    rng = np.random.default_rng(seed + 3)
    for _ in range(stars):
        x, y, bright = rng.integers(0, size), rng.integers(0, size), rng.random() ** 3
        colour[y, x] = np.maximum(colour[y, x], 0.4 + 0.6 * bright)
    return colour


def asteroid_surface():
    """Grey-brown rock, pitted with craters and streaked with a little ore."""
    noise = Noise(21)
    p, _ = sphere_points()
    rock = noise.fractal(p * 1.5)
    rock = (rock - rock.min()) / (rock.max() - rock.min())
    pits = np.clip(1 - np.abs(noise.fractal(p * 4, octaves=3) - 0.5) * 5, 0, 1) ** 2
    colour = ramp(np.clip(rock - pits * 0.3, 0, 1), [(0.0, "#241e1a"), (0.4, "#4e4238"), (0.7, "#7a6a5a"),
                                                     (1.0, "#a89684")])
    ore = np.clip((noise.fractal(p * 6, octaves=2) - 0.68) * 6, 0, 1)[..., None]
    return colour * (1 - ore) + ore * np.array(hex_rgb("#c8a05a"))


def asteroid_mesh(name, seed=5, subdivisions=2):
    """A lumpy rock of radius about 2: an icosahedron, divided and pushed in and out by noise, with its texture
    wrapped round it by longitude and latitude."""
    t = (1 + 5 ** 0.5) / 2
    points = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
              (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    points = [np.array(p) / np.linalg.norm(p) for p in points]
    for _ in range(subdivisions):
        middle, divided = {}, []

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                m = points[a] + points[b]
                points.append(m / np.linalg.norm(m))
                middle[key] = len(points) - 1
            return middle[key]
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            divided += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = divided
    noise = Noise(seed)
    stretch = np.array([1.3, 0.85, 1.0])
    shaped = [p * stretch * (1.6 + 0.9 * noise.fractal(p.reshape(3, 1, 1) * 1.2, octaves=3)[0, 0]) for p in points]
    vertices, normals, uvs, triangles = [], [], [], []
    for face in faces:
        a, b, c = (shaped[i] for i in face)
        n = np.cross(b - a, c - a)
        n = n / (np.linalg.norm(n) or 1)
        centre = (points[face[0]] + points[face[1]] + points[face[2]]) / 3
        u = 0.5 + math.atan2(centre[2], centre[0]) / (2 * math.pi)
        for index in face:
            p = points[index]
            v = 0.5 + math.asin(max(-1.0, min(1.0, p[1]))) / math.pi
            pu = 0.5 + math.atan2(p[2], p[0]) / (2 * math.pi)
            pu += round(u - pu)  # keeps a face that straddles the seam on one side of it
            triangles.append(len(vertices))
            vertices.append(shaped[index])
            normals.append(n)
            uvs.append((pu, v))
    fmt = lambda values: "[" + ", ".join("[" + ", ".join(f"{x:.3f}" for x in v) + "]" for v in values) + "]"
    return (f"asset: {name}\ntype: Mesh\nName: {name}\nVertices: {fmt(vertices)}\nNormals: {fmt(normals)}\n"
            f"Uvs: {fmt(uvs)}\nTriangles: [{', '.join(map(str, triangles))}]\n")


def save(colour, path):
    Image.fromarray((np.clip(colour, 0, 1) * 255).astype(np.uint8)).save(path, optimize=True)


def uv_sphere(name, rings=20, segments=40, radius=RADIUS):
    """A sphere whose texture coordinates follow longitude and latitude, with one seam column doubled."""
    vertices, normals, uvs, triangles = [], [], [], []
    for ring in range(rings + 1):
        lat = math.pi / 2 - math.pi * ring / rings
        for segment in range(segments + 1):
            lon = 2 * math.pi * segment / segments
            n = (math.cos(lat) * math.cos(lon), math.sin(lat), math.cos(lat) * math.sin(lon))
            normals.append(n)
            vertices.append(tuple(radius * c for c in n))
            uvs.append((segment / segments, 1 - ring / rings))
    for ring in range(rings):
        for segment in range(segments):
            a = ring * (segments + 1) + segment
            b = a + segments + 1
            triangles += [a, a + 1, b, a + 1, b + 1, b]
    fmt = lambda values: "[" + ", ".join("[" + ", ".join(f"{x:.3f}" for x in v) + "]" for v in values) + "]"
    return (f"asset: {name}\ntype: Mesh\nName: {name}\nVertices: {fmt(vertices)}\nNormals: {fmt(normals)}\n"
            f"Uvs: {fmt(uvs)}\nTriangles: [{', '.join(map(str, triangles))}]\n")


def planet_material(name, surface_of, air):
    return (f"asset: mat_planet_{name}\ntype: Material\nShaderName: Brask/Lit\n"
            f"Textures: {{_MainTex: planet_surface_{surface_of}}}\n"
            f'Colors: {{_RimColor: "{air}"}}\nFloats: {{_RimPower: 2.2, _Shininess: 6}}\n')


def main(bundle):
    bundle = Path(bundle)
    images = bundle / "planets"
    images.mkdir(parents=True, exist_ok=True)
    documents = ["# Made by tools/art/planet_art.py: the planets' globe, their baked surfaces and their node objects.\n"
                 + uv_sphere("mesh_planet_sphere")]
    for name, (kind, stops, air, seed) in PLANETS.items():
        save(surface(kind, stops, seed), images / f"planet_surface_{name}.png")
        documents.append(planet_material(name, name, air))
        documents.append(f"{{use: sector_planet, suffix: _{name}, surface: mat_planet_{name}}}\n")
    save(asteroid_surface(), images / "asteroid_surface.png")
    documents.append(asteroid_mesh("mesh_asteroid"))
    documents.append("asset: mat_asteroid\ntype: Material\nShaderName: Brask/Lit\n"
                     "Textures: {_MainTex: asteroid_surface}\nFloats: {_Shininess: 4}\n")
    skies = ["# Made by tools/art/planet_art.py: the material of each sector's sky, which its scene names.\n"]
    for sector, (space, cloud, veil, stars, seed) in SKIES.items():
        save(nebula(space, cloud, veil, stars, seed), images / f"sector_sky_{sector}.png")
        documents.append(f"image: sector_sky_{sector}\nfile: planets/sector_sky_{sector}.png\nwrap: Repeat\n"
                         "filter: Mipmapped\n")
        skies.append(f"asset: mat_sky_{sector}\ntype: Material\nShaderName: Brask/Unlit\n"
                     f'Textures: {{_MainTex: sector_sky_{sector}}}\nColors: {{_Color: "#ffffff"}}\n')
    (bundle / "planets.yaml").write_text("---\n".join(documents))
    (bundle / "skies.yaml").write_text("---\n".join(skies))
    print(f"{len(PLANETS)} planets and {len(SKIES)} skies in {bundle}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/sector_map")
