#!/usr/bin/env python3
"""Writes the models of the player base as binary glTF files: the ground, the slot decorations and one model of
every building for each side. Shapes are built from flat-shaded primitives so that the lights pick out every face.

    python3 tools/art/base_models.py content/bundles/base/models
"""

import json
import math
import struct
import sys
from pathlib import Path

# Colours, linear-ish RGB. The sides share forms but not palettes or roofs.
PALETTES = {
    "dominion": {
        "hull": (0.30, 0.30, 0.34), "trim": (0.85, 0.62, 0.22), "dark": (0.14, 0.14, 0.17),
        "glow": (1.0, 0.72, 0.25), "glass": (0.95, 0.80, 0.45),
    },
    "insurgent": {
        "hull": (0.78, 0.80, 0.80), "trim": (0.20, 0.70, 0.66), "dark": (0.22, 0.27, 0.30),
        "glow": (0.30, 0.95, 0.85), "glass": (0.55, 0.92, 0.90),
    },
}


class Mesh:
    """Flat-shaded triangles of one material."""

    def __init__(self, material):
        self.material = material
        self.positions, self.normals, self.indices = [], [], []

    def triangle(self, a, b, c):
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        n = [x / length for x in n]
        base = len(self.positions)
        self.positions += [a, b, c]
        self.normals += [n, n, n]
        self.indices += [base, base + 1, base + 2]

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)


class Model:
    def __init__(self):
        self.meshes = {}
        self.materials = []

    def material(self, name, color, emissive=(0, 0, 0), metallic=0.2, roughness=0.6):
        for index, existing in enumerate(self.materials):
            if existing["name"] == name:
                return index
        self.materials.append({
            "name": name,
            "pbrMetallicRoughness": {"baseColorFactor": [*color, 1.0], "metallicFactor": metallic,
                                     "roughnessFactor": roughness},
            "emissiveFactor": list(emissive),
        })
        return len(self.materials) - 1

    def mesh(self, material):
        return self.meshes.setdefault(material, Mesh(material))

    # Primitives. Anticlockwise seen from outside, as glTF wants.

    def prism(self, material, center, radius, height, sides, y0=0.0, top_radius=None, turn=0.0, capped=True):
        """A prism or frustum standing on y0; sides=4 with turn=45 is a box. Uncapped, it has no top, for a shelf that
        something else covers."""
        m = self.mesh(material)
        top_radius = radius if top_radius is None else top_radius
        cx, cz = center
        ring = []
        for i in range(sides):
            angle = math.radians(turn + 360.0 * i / sides)
            ring.append((math.cos(angle), math.sin(angle)))
        bottom = [(cx + radius * x, y0, cz + radius * z) for x, z in ring]
        top = [(cx + top_radius * x, y0 + height, cz + top_radius * z) for x, z in ring]
        for i in range(sides):
            j = (i + 1) % sides
            m.quad(bottom[i], top[i], top[j], bottom[j])
        apex_top = (cx, y0 + height, cz)
        apex_bottom = (cx, y0, cz)
        for i in range(sides):
            j = (i + 1) % sides
            if top_radius > 0 and capped:
                m.triangle(apex_top, top[j], top[i])
            m.triangle(apex_bottom, bottom[i], bottom[j])

    def box(self, material, center, size, y0=0.0):
        sx, sy, sz = size
        cx, cz = center
        m = self.mesh(material)
        x0, x1, z0, z1, y1 = cx - sx / 2, cx + sx / 2, cz - sz / 2, cz + sz / 2, y0 + sy
        c = [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), (x0, y1, z0), (x1, y1, z0), (x1, y1, z1),
             (x0, y1, z1)]
        for a, b, cc, d in ((0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0), (4, 7, 6, 5), (0, 1, 2, 3)):
            m.quad(c[a], c[b], c[cc], c[d])

    def dome(self, material, center, radius, y0=0.0, sides=16, rings=5, squash=1.0):
        m = self.mesh(material)
        cx, cz = center

        def point(ring, i):
            phi = math.radians(90.0 * ring / rings)
            theta = math.radians(360.0 * i / sides)
            r = radius * math.cos(phi)
            return (cx + r * math.cos(theta), y0 + radius * squash * math.sin(phi), cz + r * math.sin(theta))

        for ring in range(rings):
            for i in range(sides):
                j = (i + 1) % sides
                a, b, c, d = point(ring, i), point(ring + 1, i), point(ring + 1, j), point(ring, j)
                if ring == rings - 1:
                    m.triangle(a, b, d)
                else:
                    m.quad(a, b, c, d)

    def ring(self, material, center, inner, outer, y, sides=24, height=0.0):
        """A flat band, raised by height when it is above 0."""
        m = self.mesh(material)
        cx, cz = center
        for i in range(sides):
            a0 = math.radians(360.0 * i / sides)
            a1 = math.radians(360.0 * (i + 1) / sides)
            p = lambda r, a, yy: (cx + r * math.cos(a), yy, cz + r * math.sin(a))
            top = y + height
            m.quad(p(inner, a0, top), p(inner, a1, top), p(outer, a1, top), p(outer, a0, top))
            if height > 0:
                m.quad(p(outer, a0, y), p(outer, a0, top), p(outer, a1, top), p(outer, a1, y))
                m.quad(p(inner, a1, y), p(inner, a1, top), p(inner, a0, top), p(inner, a0, y))

    def write(self, path):
        nodes, meshes, accessors, views = [], [], [], []
        blob = bytearray()

        def add_view(data, target):
            while len(blob) % 4:
                blob.append(0)
            views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
            blob.extend(data)
            return len(views) - 1

        for index, mesh in enumerate(self.meshes.values()):
            flat = [c for p in mesh.positions for c in p]
            normals = [c for n in mesh.normals for c in n]
            lo = [min(flat[i::3]) for i in range(3)]
            hi = [max(flat[i::3]) for i in range(3)]
            pos_view = add_view(struct.pack(f"<{len(flat)}f", *flat), 34962)
            nor_view = add_view(struct.pack(f"<{len(normals)}f", *normals), 34962)
            idx_view = add_view(struct.pack(f"<{len(mesh.indices)}H", *mesh.indices), 34963)
            count = len(mesh.positions)
            accessors += [
                {"bufferView": pos_view, "componentType": 5126, "count": count, "type": "VEC3", "min": lo, "max": hi},
                {"bufferView": nor_view, "componentType": 5126, "count": count, "type": "VEC3"},
                {"bufferView": idx_view, "componentType": 5123, "count": len(mesh.indices), "type": "SCALAR"},
            ]
            base = len(accessors) - 3
            meshes.append({"primitives": [{"attributes": {"POSITION": base, "NORMAL": base + 1}, "indices": base + 2,
                                           "material": mesh.material}]})
            nodes.append({"name": self.materials[mesh.material]["name"], "mesh": index})
        while len(blob) % 4:
            blob.append(0)
        document = {
            "asset": {"version": "2.0", "generator": "brask base_models.py"},
            "scene": 0,
            "scenes": [{"nodes": list(range(len(nodes)))}],
            "nodes": nodes,
            "meshes": meshes,
            "materials": self.materials,
            "accessors": accessors,
            "bufferViews": views,
            "buffers": [{"byteLength": len(blob)}],
        }
        text = json.dumps(document, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(blob)
        data = struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text
        data += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
        Path(path).write_bytes(data)


def parts(model, palette):
    """The materials of one side."""
    return {
        key: model.material(key, value, emissive=tuple(c * 0.9 for c in value) if key == "glow" else (0, 0, 0),
                            metallic=0.6 if key in ("hull", "trim") else 0.1, roughness=0.45)
        for key, value in palette.items()
    }


def write_sides(folder, build, kind):
    """Writes one building of each side, as `bld_<side>_<kind>_mdl.glb`, built by `build(model, parts, side)`."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for side in PALETTES:
        model = Model()
        build(model, parts(model, PALETTES[side]), side)
        model.write(folder / f"bld_{side}_{kind}_mdl.glb")


def roof(model, m, side, center, radius, y):
    """Dominion roofs are spires, insurgent ones domes."""
    if side == "dominion":
        model.prism(m["trim"], center, radius, radius * 1.4, 6, y0=y, top_radius=0.0)
    else:
        model.dome(m["glass"], center, radius, y0=y)


def plinth(model, m, radius=6.2):
    model.prism(m["dark"], (0, 0), radius, 0.6, 6, turn=30)
    model.ring(m["glow"], (0, 0), radius - 0.5, radius - 0.2, 0.6, sides=6, height=0.05)


def headquarters(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 4.2, 3.0, 6, y0=0.6, top_radius=3.6, turn=30)
    model.prism(m["trim"], (0, 0), 3.7, 0.5, 6, y0=3.6, turn=30)
    model.prism(m["hull"], (0, 0), 2.2, 5.5, 8, y0=4.1, top_radius=1.6)
    model.ring(m["glow"], (0, 0), 1.7, 2.4, 7.0, sides=16, height=0.3)
    roof(model, m, side, (0, 0), 1.6, 9.6)
    model.prism(m["dark"], (0, 0), 0.12, 3.0, 4, y0=10.5 if side == "dominion" else 11.2)
    for angle in range(0, 360, 120):
        x, z = 3.6 * math.cos(math.radians(angle)), 3.6 * math.sin(math.radians(angle))
        model.prism(m["trim"], (x, z), 0.7, 4.6, 6, y0=0.6, top_radius=0.4)


def shipyard(model, m, side):
    plinth(model, m)
    model.box(m["dark"], (0, 0), (9.0, 0.6, 4.0), y0=0.6)
    for x in (-3.5, 0, 3.5):
        model.box(m["hull"], (x, -1.8), (0.6, 5.0, 0.6), y0=1.2)
        model.box(m["hull"], (x, 1.8), (0.6, 5.0, 0.6), y0=1.2)
        model.box(m["trim"], (x, 0), (0.7, 0.5, 4.2), y0=6.2)
    # The hull on the slipway.
    model.prism(m["hull"], (0, 0), 1.2, 7.0, 6, y0=2.0, top_radius=0.5, turn=30)
    model.box(m["glow"], (0, 0), (8.0, 0.1, 0.3), y0=1.25)


def hangar(model, m, side):
    plinth(model, m)
    sides = 10
    for i in range(sides):
        a0, a1 = math.pi * i / sides, math.pi * (i + 1) / sides
        mesh = model.mesh(m["hull"])
        p = lambda a, z: (4.2 * math.cos(a), 0.6 + 4.0 * math.sin(a), z)
        mesh.quad(p(a0, -4.0), p(a1, -4.0), p(a1, 4.0), p(a0, 4.0))
    model.box(m["dark"], (0, -4.0), (6.0, 3.4, 0.3), y0=0.6)
    model.box(m["glow"], (0, -4.2), (4.5, 0.25, 0.1), y0=3.2)
    model.box(m["trim"], (0, 0), (0.6, 0.4, 8.4), y0=4.5)
    roof(model, m, side, (0, 2.5), 0.8, 4.6)


def vault(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 4.5, 3.6, 12, y0=0.6)
    for y in (1.4, 3.0):
        model.ring(m["trim"], (0, 0), 4.4, 4.8, y, sides=12, height=0.35)
    model.prism(m["dark"], (0, 0), 4.0, 0.6, 12, y0=4.2, top_radius=3.0)
    model.prism(m["glow"], (0, -4.55), 1.1, 2.0, 8, y0=0.8)
    roof(model, m, side, (0, 0), 2.2, 4.8)


def cantina(model, m, side):
    plinth(model, m)
    model.box(m["hull"], (0, 0), (7.5, 3.0, 6.0), y0=0.6)
    model.box(m["glass"], (0, -3.05), (6.0, 1.2, 0.1), y0=1.6)
    model.box(m["trim"], (0, 0), (8.0, 0.4, 6.5), y0=3.6)
    roof(model, m, side, (1.2, 0.8), 2.0, 4.0)
    model.prism(m["dark"], (-3.0, -2.0), 0.3, 6.5, 6, y0=0.6)
    model.box(m["glow"], (-3.0, -2.0), (0.3, 1.6, 1.6), y0=5.4)


def ship_repair(model, m, side):
    plinth(model, m)
    model.prism(m["dark"], (0, 0), 4.8, 0.8, 8, y0=0.6)
    model.ring(m["glow"], (0, 0), 3.6, 4.0, 1.4, sides=8, height=0.05)
    model.box(m["hull"], (3.5, 3.0), (1.2, 7.5, 1.2), y0=0.6)
    model.box(m["trim"], (1.2, 3.0), (5.8, 0.8, 0.9), y0=7.6)
    model.box(m["dark"], (-1.2, 3.0), (0.2, 3.5, 0.2), y0=4.1)
    roof(model, m, side, (3.5, 3.0), 0.9, 8.1)


def credits(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 3.2, 1.5, 16, y0=0.6)
    for i in range(4):
        model.prism(m["trim"] if i % 2 == 0 else m["glow"], (0, 0), 2.6 - 0.3 * i, 0.5, 16, y0=2.1 + 0.55 * i)
    model.prism(m["dark"], (0, 0), 0.4, 3.5, 6, y0=4.3)
    roof(model, m, side, (0, 0), 0.9, 7.8)


def ferralloy(model, m, side):
    plinth(model, m)
    model.box(m["hull"], (-1.0, 0), (6.0, 3.5, 5.0), y0=0.6)
    for x, h in ((2.8, 7.0), (1.2, 5.5)):
        model.prism(m["dark"], (x, 1.5), 0.7, h, 8, y0=0.6)
        model.ring(m["glow"], (x, 1.5), 0.7, 0.95, h - 0.6, sides=8, height=0.2)
    model.box(m["trim"], (-1.0, -2.55), (4.0, 0.8, 0.1), y0=2.0)
    roof(model, m, side, (-2.0, 0), 1.4, 4.1)


def chromium(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 3.0, 2.0, 8, y0=0.6)
    for angle in range(45, 360, 90):
        x, z = 3.4 * math.cos(math.radians(angle)), 3.4 * math.sin(math.radians(angle))
        model.prism(m["trim"], (x, z), 0.9, 3.5, 6, y0=0.6, top_radius=0.2)
    model.prism(m["dark"], (0, 0), 1.0, 5.0, 8, y0=2.6, top_radius=0.6)
    model.ring(m["glow"], (0, 0), 1.0, 1.6, 3.8, sides=16, height=0.15)
    roof(model, m, side, (0, 0), 0.7, 7.6)


def polymerite(model, m, side):
    plinth(model, m)
    for x, z, r in ((-2.2, -1.5, 2.0), (2.2, -1.2, 1.7), (0.2, 2.4, 1.9)):
        model.prism(m["dark"], (x, z), r * 0.7, 1.0, 10, y0=0.6)
        model.dome(m["hull"], (x, z), r, y0=1.6, squash=1.0)
        model.ring(m["glow"], (x, z), r * 0.95, r * 1.05, 1.6, sides=16, height=0.2)
    model.box(m["trim"], (0, 0), (4.4, 0.5, 0.5), y0=2.2)


def xenthar_gas(model, m, side):
    plinth(model, m)
    for x in (-2.2, 2.2):
        model.prism(m["hull"], (x, 0), 1.5, 7.0, 12, y0=0.6)
        model.ring(m["glow"], (x, 0), 1.5, 1.75, 5.5, sides=12, height=0.3)
        roof(model, m, side, (x, 0), 1.5, 7.6)
    model.box(m["trim"], (0, 0), (3.0, 0.6, 0.6), y0=4.0)


BUILDINGS = {
    "headquarters": headquarters, "shipyard": shipyard, "hangar": hangar, "vault": vault, "cantina": cantina,
    "ship_repair": ship_repair, "credits": credits, "ferralloy": ferralloy, "chromium": chromium,
    "polymerite": polymerite, "xenthar_gas": xenthar_gas,
}


# The ground of each kind of world a base may stand on: the plateau's rock and surface, and what grows or lies around
# its rim. "plain" is the player's own base.
BIOMES = {
    "plain": {"rock": (0.34, 0.30, 0.28), "boulders": 26},
    "forest": {"rock": (0.26, 0.27, 0.24), "boulders": 10, "trees": 70},
    "ice": {"rock": (0.55, 0.62, 0.70), "boulders": 8, "spikes": 40},
    "desert": {"rock": (0.62, 0.42, 0.24), "boulders": 6, "dunes": 18},
    "rocky": {"rock": (0.28, 0.26, 0.26), "boulders": 70},
}


def scatter(count, seed, inner, outer):
    """Repeatable points on the rim: angle in radians, distance from the centre and a size from 1.5 to 5.5."""
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) % 2**31
        yield math.radians(seed % 360), inner + (seed >> 8) % (outer - inner), 1.5 + (seed >> 4) % 5, seed


def ground(biome="plain"):
    """The plateau of the base: a raised shelf of rock with a road ring, and the biome's rocks, trees, ice or dunes
    around its rim. The shelf's top is the base scene's terrain grid, with the round surface of tools/art/base_terrain.py
    under its rim, which cover it whole, so the shelf has no top of its own: drawn in software, each layer under them
    would cost a screenful of shading a frame."""
    look = BIOMES[biome]
    model = Model()
    rock = model.material("rock", look["rock"], roughness=0.9, metallic=0.0)
    road = model.material("road", (0.20, 0.20, 0.22), roughness=0.8, metallic=0.1)
    lights = model.material("lights", (0.9, 0.9, 0.8), emissive=(0.8, 0.8, 0.7))
    model.prism(rock, (0, 0), 96, 4.0, 40, y0=-4.0, top_radius=92, capped=False)
    for radius in (24, 46):
        model.ring(road, (0, 0), radius - 2.0, radius + 2.0, 0.0, sides=40, height=0.04)
        model.ring(lights, (0, 0), radius + 2.0, radius + 2.3, 0.0, sides=40, height=0.06)
    for i in range(7):
        a = math.radians(i * 360 / 7)
        model.box(road, (35 * math.cos(a), 35 * math.sin(a)), (3.0, 0.04, 3.0))
    for a, r, size, seed in scatter(look["boulders"], 7, 60, 90):
        model.prism(rock, (r * math.cos(a), r * math.sin(a)), size, size * 0.9, 5, y0=-0.3, top_radius=size * 0.4,
                    turn=seed % 72)
    if "trees" in look:
        trunk = model.material("trunk", (0.30, 0.20, 0.12), roughness=0.9, metallic=0.0)
        needles = model.material("needles", (0.10, 0.30, 0.14), roughness=0.9, metallic=0.0)
        for a, r, size, seed in scatter(look["trees"], 11, 64, 90):
            x, z = r * math.cos(a), r * math.sin(a)
            model.prism(trunk, (x, z), 0.35, 1.5, 5)
            model.prism(needles, (x, z), size * 0.6, size * 1.8, 7, y0=1.2, top_radius=0.0, turn=seed % 51)
            model.prism(needles, (x, z), size * 0.45, size * 1.4, 7, y0=1.2 + size, top_radius=0.0)
    if "spikes" in look:
        ice = model.material("ice", (0.70, 0.88, 0.98), emissive=(0.05, 0.10, 0.14), roughness=0.2, metallic=0.1)
        for a, r, size, seed in scatter(look["spikes"], 13, 62, 90):
            model.prism(ice, (r * math.cos(a), r * math.sin(a)), size * 0.5, size * 2.2, 5, y0=-0.2,
                        top_radius=0.0, turn=seed % 72)
    if "dunes" in look:
        sand = model.material("sand", (0.86, 0.70, 0.46), roughness=1.0, metallic=0.0)
        for a, r, size, seed in scatter(look["dunes"], 17, 66, 88):
            model.prism(sand, (r * math.cos(a), r * math.sin(a)), size * 2.4, size * 0.5, 9, y0=-0.1,
                        top_radius=size * 0.8, turn=seed % 40)
    return model


def slot_models(side):
    palette = PALETTES[side]
    footprint = Model()
    m = parts(footprint, palette)
    footprint.prism(m["dark"], (0, 0), 7.2, 0.25, 6, turn=30)
    footprint.ring(m["trim"], (0, 0), 6.6, 7.2, 0.25, sides=6, height=0.08)
    free = Model()
    m = parts(free, palette)
    free.ring(m["glow"], (0, 0), 5.6, 6.2, 0.3, sides=6, height=0.05)
    free.prism(m["glow"], (0, 0), 0.5, 0.05, 4, y0=0.3)
    free.box(m["glow"], (0, 0), (2.6, 0.05, 0.5), y0=0.3)
    free.box(m["glow"], (0, 0), (0.5, 0.05, 2.6), y0=0.3)
    locked = Model()
    red = locked.material("barrier", (0.75, 0.18, 0.16), emissive=(0.5, 0.08, 0.06))
    steel = locked.material("steel", (0.25, 0.25, 0.28), metallic=0.6, roughness=0.5)
    for angle in range(0, 360, 60):
        x, z = 5.8 * math.cos(math.radians(angle)), 5.8 * math.sin(math.radians(angle))
        locked.prism(steel, (x, z), 0.35, 2.2, 6, y0=0.3)
    locked.ring(red, (0, 0), 5.5, 6.1, 1.6, sides=6, height=0.25)
    locked.box(steel, (0, 0), (2.0, 1.6, 0.8), y0=0.3)
    locked.dome(red, (0, 0), 0.8, y0=1.9, sides=10, rings=3)
    valid = Model()
    green = valid.material("valid", (0.25, 0.85, 0.35), emissive=(0.2, 0.7, 0.25))
    valid.ring(green, (0, 0), 5.2, 6.6, 0.3, sides=6, height=0.1)
    invalid = Model()
    bad = invalid.material("invalid", (0.85, 0.2, 0.2), emissive=(0.7, 0.15, 0.15))
    invalid.ring(bad, (0, 0), 5.2, 6.6, 0.3, sides=6, height=0.1)
    return {"footprint": footprint, "free": free, "locked": locked, "valid": valid, "invalid": invalid}


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    ground().write(folder / "base_ground.glb")
    for biome in BIOMES:
        if biome != "plain":
            ground(biome).write(folder / f"base_ground_{biome}.glb")
    for side in PALETTES:
        for name, model in slot_models(side).items():
            model.write(folder / f"base_slot_{name}_{side}.glb")
        for name, build in BUILDINGS.items():
            model = Model()
            build(model, parts(model, PALETTES[side]), side)
            model.write(folder / f"bld_{side}_{name}_mdl.glb")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/base/models")
