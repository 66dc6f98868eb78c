#!/usr/bin/python3
"""Writes the small binary glTF models that the render tests load: a ship with a textured hull, wings on their own
nodes, vertex colours and a glowing engine.

Run it from anywhere; it writes next to itself. The output is deterministic, so it only changes when this does."""

import io
import json
import math
import struct
from pathlib import Path

from PIL import Image, ImageDraw

HERE = Path(__file__).resolve().parent


def hull_texture():
    """Panels in two greys with a stripe, 32 pixels square."""
    image = Image.new("RGBA", (32, 32), (150, 158, 170, 255))
    draw = ImageDraw.Draw(image)
    for row in range(0, 32, 8):
        draw.line([(0, row), (31, row)], fill=(110, 116, 128, 255))
    for column in range(0, 32, 16):
        draw.line([(column, 0), (column, 31)], fill=(110, 116, 128, 255))
    draw.rectangle([(0, 13), (31, 18)], fill=(200, 80, 40, 255))
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


def hull():
    """A long faceted body along +z (glTF's forward), flat faces so that each has its own normals."""
    ring = []
    sides = 6
    stations = [(-1.6, 0.25), (-1.0, 0.55), (0.6, 0.6), (1.4, 0.35), (2.0, 0.05)]
    for z, radius in stations:
        ring.append([(radius * math.cos(2 * math.pi * i / sides), 0.6 * radius * math.sin(2 * math.pi * i / sides), z)
                     for i in range(sides)])
    positions, normals, uvs, colors, indices = [], [], [], [], []
    for s in range(len(stations) - 1):
        for i in range(sides):
            a, b = ring[s][i], ring[s][(i + 1) % sides]
            c, d = ring[s + 1][(i + 1) % sides], ring[s + 1][i]
            quad = [a, b, c, d]
            u = [(0, s / 4), (1, s / 4), (1, (s + 1) / 4), (0, (s + 1) / 4)]
            e1 = [b[k] - a[k] for k in range(3)]
            e2 = [d[k] - a[k] for k in range(3)]
            n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
            length = math.sqrt(sum(v * v for v in n)) or 1
            n = [v / length for v in n]
            # Outward: the centre of the face points away from the axis.
            centre = [sum(p[k] for p in quad) / 4 for k in range(3)]
            if n[0] * centre[0] + n[1] * centre[1] < 0:
                n = [-v for v in n]
                quad, u = [a, d, c, b], [u[0], u[3], u[2], u[1]]
            first = len(positions)
            shade = 1.0 if i in (1, 2) else 0.82
            for p, t in zip(quad, u):
                positions.append(p)
                normals.append(n)
                uvs.append(t)
                colors.append((shade, shade, shade, 1.0))
            indices += [first, first + 1, first + 2, first, first + 2, first + 3]
    return positions, normals, uvs, colors, indices


def wing():
    """A thin swept box, its root at the origin, reaching out along +x."""
    p = [(0, -0.04, 0.5), (1.6, -0.04, -0.3), (1.6, -0.04, -0.8), (0, -0.04, -0.9)]
    top = [(x, 0.04, z) for x, _, z in p]
    positions, normals, indices = [], [], []

    def face(corners, normal):
        # glTF fronts run anticlockwise: turn the corners round if they face away from the normal.
        a, b, c = corners[0], corners[1], corners[2]
        e1 = [b[k] - a[k] for k in range(3)]
        e2 = [c[k] - a[k] for k in range(3)]
        cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        if sum(cross[k] * normal[k] for k in range(3)) < 0:
            corners = corners[::-1]
        first = len(positions)
        positions.extend(corners)
        normals.extend([normal] * len(corners))
        indices.extend([first, first + 1, first + 2, first, first + 2, first + 3])

    face([top[0], top[1], top[2], top[3]][::-1], (0, 1, 0))
    face([p[0], p[1], p[2], p[3]], (0, -1, 0))
    for i in range(4):
        j = (i + 1) % 4
        ex, ez = p[j][0] - p[i][0], p[j][2] - p[i][2]
        length = math.hypot(ex, ez) or 1
        face([p[i], top[i], top[j], p[j]][::-1], (ez / length, 0, -ex / length))
    return positions, normals, indices


def engine():
    """An octagonal disc at the back of the hull, facing backwards."""
    positions = [(0, 0, 0)]
    for i in range(8):
        angle = 2 * math.pi * i / 8
        positions.append((0.3 * math.cos(angle), 0.2 * math.sin(angle), 0))
    indices = []
    for i in range(8):
        indices += [0, 1 + (i + 1) % 8, 1 + i]
    return positions, [(0, 0, -1)] * len(positions), indices


class Writer:
    """Packs accessors into one binary buffer."""

    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def add(self, values, kind, component, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        flat = [v for item in values for v in (item if isinstance(item, (tuple, list)) else [item])]
        packed = struct.pack(f"<{len(flat)}{'f' if component == 5126 else 'I'}", *flat)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(packed)}
        if target:
            view["target"] = target
        self.views.append(view)
        self.data += packed
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(values), "type": kind}
        if kind == "VEC3" and component == 5126:
            accessor["min"] = [min(v[k] for v in values) for k in range(3)]
            accessor["max"] = [max(v[k] for v in values) for k in range(3)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def image(self, png):
        while len(self.data) % 4:
            self.data.append(0)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(png)})
        self.data += png
        return len(self.views) - 1


def ship():
    w = Writer()
    hp, hn, hu, hc, hi = hull()
    hull_mesh = {"name": "Hull", "primitives": [{"attributes": {
        "POSITION": w.add(hp, "VEC3", 5126), "NORMAL": w.add(hn, "VEC3", 5126),
        "TEXCOORD_0": w.add(hu, "VEC2", 5126), "COLOR_0": w.add(hc, "VEC4", 5126)},
        "indices": w.add(hi, "SCALAR", 5125), "material": 0}]}
    wp, wn, wi = wing()
    wing_mesh = {"name": "Wing", "primitives": [{"attributes": {
        "POSITION": w.add(wp, "VEC3", 5126), "NORMAL": w.add(wn, "VEC3", 5126)},
        "indices": w.add(wi, "SCALAR", 5125), "material": 1}]}
    ep, en, ei = engine()
    engine_mesh = {"name": "Engine", "primitives": [{"attributes": {
        "POSITION": w.add(ep, "VEC3", 5126), "NORMAL": w.add(en, "VEC3", 5126)},
        "indices": w.add(ei, "SCALAR", 5125), "material": 2}]}
    texture_view = w.image(hull_texture())

    # A quarter turn about z, as x, y, z, w.
    tilt = math.sin(math.radians(8) / 2), math.cos(math.radians(8) / 2)
    document = {
        "asset": {"version": "2.0", "generator": "make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [
            {"name": "Ship", "children": [1, 2, 3, 4]},
            {"name": "Hull", "mesh": 0},
            {"name": "WingLeft", "mesh": 1, "translation": [0.45, 0, -0.2], "rotation": [0, 0, tilt[0], tilt[1]]},
            {"name": "WingRight", "mesh": 1, "translation": [-0.45, 0, -0.2], "scale": [-1, 1, 1],
             "rotation": [0, 0, -tilt[0], tilt[1]]},
            {"name": "Engine", "mesh": 2, "translation": [0, 0, -1.62]},
        ],
        "meshes": [hull_mesh, wing_mesh, engine_mesh],
        "materials": [
            {"name": "HullPaint", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "roughnessFactor": 0.45}},
            {"name": "WingPaint", "pbrMetallicRoughness": {"baseColorFactor": [0.25, 0.35, 0.6, 1],
                                                           "roughnessFactor": 0.6}},
            {"name": "EngineGlow", "emissiveFactor": [0.4, 0.8, 1.0],
             "pbrMetallicRoughness": {"baseColorFactor": [0.1, 0.2, 0.3, 1]}},
        ],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9987}],
        "images": [{"bufferView": texture_view, "mimeType": "image/png"}],
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.data)}],
    }
    return document, bytes(w.data)


def write_glb(path, document, binary):
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(binary), 0x004E4942) + binary
    path.write_bytes(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


if __name__ == "__main__":
    write_glb(HERE / "ship.glb", *ship())
