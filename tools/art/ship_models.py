#!/usr/bin/env python3
"""Writes the ships that fleets fly and fight with as binary glTF: one model for each class and side, in the palettes
of the base. The Dominion builds hard-edged wedges with gold trim, the Insurgency rounded hulls with teal trim, and
every class has its own outline, so that a fleet reads at the sector map's size. Noses point along +z, and each model
keeps the length of the hull it replaces, so formations and muzzles stay where they were.

Each model is two parts, so that a ship costs two draws: its hull, whose colours are those of its vertices, and the
glow of its engines and lights, which is unlit.

The corsairs, the computer's own raiders who side with neither, fly a ship of their own in rust and soot, so that they
read as nobody's fleet.

The sector map shows a fleet a few pixels tall, a thousand of them at once, so each ship also has a far model, the same
hull folded onto a coarse grid: its outline and colours stay, and it has a fraction of the triangles. The far models
belong to the sector map; the base, the hangar and the battles show the detailed ones.

    python3 tools/art/ship_models.py content/bundles/cinematics/models content/bundles/sector_map/models
"""

import json
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import PALETTES, Mesh, Model, parts  # noqa: E402
from traffic_models import block, ellipse, flame, loft, nacelle, wing  # noqa: E402


# The far models' grid, in cells along a ship's longest side.
FAR_CELLS = 4


def polygon(width, height, sides, lift=0.0, turn=0.0):
    """A cross-section of `sides` corners, a hexagon or a diamond where the Dominion wants hard edges."""
    return [(width * math.cos(2 * math.pi * i / sides + turn), lift + height * math.sin(2 * math.pi * i / sides + turn))
            for i in range(sides)]


def section(side, width, height, lift=0.0):
    return polygon(width, height, 6, lift, math.pi / 6) if side == "dominion" else ellipse(width, height, 10, lift)


def fin(model, material, x, z0, z1, y, height, lean=0.0):
    """A thin upright fin from z0 to z1, its top swept back and leaning out by `lean`."""
    loft(model, material, [(z0, [(x - 0.04, y), (x + 0.04, y), (x + 0.02 + lean, y + height), (x - 0.02 + lean, y + height)]),
                           (z1, [(x - 0.04, y), (x + 0.04, y), (x + 0.02, y + 0.05), (x - 0.02, y + 0.05)])])


def starfighter(model, m, side):
    """Length 1.8: a needle with swept wings, one engine and a canopy."""
    if side == "dominion":
        loft(model, m["hull"], [(-0.6, section(side, 0.22, 0.16)), (0.2, section(side, 0.26, 0.18)),
                                (1.2, [(0.0, 0.0)])])
        for s in (1, -1):
            wing(model, m["trim"], s, ((0.15, 0.2), (0.15, -0.55)), ((0.9, -0.45), (0.9, -0.62)), 0.0, 0.05)
            fin(model, m["dark"], s * 0.18, -0.6, -0.25, 0.1, 0.35, s * 0.12)
    else:
        loft(model, m["hull"], [(-0.6, ellipse(0.22, 0.18, 10)), (0.0, ellipse(0.28, 0.2, 10)),
                                (0.8, ellipse(0.14, 0.12, 10)), (1.2, [(0.0, 0.0)])])
        for s in (1, -1):
            wing(model, m["trim"], s, ((0.2, 0.3), (0.2, -0.5)), ((0.85, 0.05), (0.85, -0.35)), 0.0, 0.05)
            nacelle(model, m["dark"], s * 0.85, 0.0, -0.5, 0.2, 0.09, sides=8)
    loft(model, m["glass"], [(0.0, ellipse(0.12, 0.08, 6, lift=0.16)), (0.55, [(0.0, 0.12)])])
    nacelle(model, m["dark"], 0, 0, -0.75, -0.3, 0.14, sides=8)
    flame(model, m["glow"], 0, 0, -0.75, 0.11, 0.5)
    if side != "dominion":
        for s in (1, -1):
            flame(model, m["glow"], s * 0.85, 0.0, -0.5, 0.07, 0.3)


def bomber(model, m, side):
    """Length 2.4, span 2.6: a broad body with a bomb bay under it and two heavy engines."""
    if side == "dominion":
        loft(model, m["hull"], [(-0.8, section(side, 0.5, 0.3)), (0.6, section(side, 0.55, 0.32)),
                                (1.6, section(side, 0.15, 0.1))])
        for s in (1, -1):
            wing(model, m["trim"], s, ((0.4, 0.6), (0.4, -0.7)), ((1.3, -0.4), (1.3, -0.8)), 0.0, 0.09)
    else:
        loft(model, m["hull"], [(-0.8, ellipse(0.35, 0.3, 10)), (0.5, ellipse(0.4, 0.32, 10)),
                                (1.6, ellipse(0.12, 0.1, 10))])
        for s in (1, -1):
            # Two booms that carry the engines, joined by the wing.
            loft(model, m["hull"], [(-0.9, ellipse(0.18, 0.16, 8)), (0.8, ellipse(0.16, 0.14, 8)),
                                    (1.1, [(0.0, 0.0)])], offset=(s * 0.95, 0, 0))
            wing(model, m["trim"], s, ((0.3, 0.4), (0.3, -0.5)), ((1.3, 0.1), (1.3, -0.6)), 0.0, 0.07)
    block(model, m["dark"], (0, -0.3, 0.1), (0.5, 0.14, 0.9))
    loft(model, m["glass"], [(0.7, ellipse(0.2, 0.1, 6, lift=0.3)), (1.25, [(0.0, 0.22)])])
    xs = (0.35, -0.35) if side == "dominion" else (0.95, -0.95)
    for x in xs:
        nacelle(model, m["dark"], x, 0.05, -1.0, -0.2, 0.2, sides=8)
        flame(model, m["glow"], x, 0.05, -1.0, 0.16, 0.7)


def capitalship(model, m, side):
    """Length 10: a long armoured hull with a bridge tower, turrets along its back and three engines."""
    if side == "dominion":
        loft(model, m["hull"], [(-5.0, section(side, 1.0, 0.65)), (2.0, section(side, 1.0, 0.7)),
                                (4.0, section(side, 0.55, 0.45)), (5.0, section(side, 0.15, 0.15))])
        block(model, m["trim"], (0, 0.0, 0.5), (2.4, 0.12, 4.5))
    else:
        loft(model, m["hull"], [(-5.0, ellipse(0.9, 0.8, 12)), (-3.5, ellipse(1.0, 0.9, 12)),
                                (3.0, ellipse(0.9, 0.8, 12)), (5.0, ellipse(0.2, 0.2, 12))])
        for z in (-2.5, 0.0, 2.5):
            loft(model, m["trim"], [(z - 0.2, ellipse(1.08, 0.98, 12)), (z + 0.2, ellipse(1.08, 0.98, 12))])
    block(model, m["hull"], (0, 1.0, -2.6), (0.9, 0.9, 1.6))
    block(model, m["dark"], (0, 1.55, -2.4), (0.7, 0.3, 1.0))
    block(model, m["glass"], (0, 1.55, -1.88), (0.6, 0.12, 0.06))
    for z in (1.5, -0.3):
        block(model, m["dark"], (0, 0.85, z), (0.6, 0.3, 0.6))
        block(model, m["trim"], (0, 0.95, z + 0.55), (0.12, 0.12, 0.9))
    for x, y in ((0.55, 0.25), (-0.55, 0.25), (0.0, -0.35)):
        nacelle(model, m["dark"], x, y, -5.6, -4.6, 0.34, sides=8)
        flame(model, m["glow"], x, y, -5.6, 0.28, 2.0)
    for z in (3.0, 0.0, -3.0):
        for s in (1, -1):
            block(model, m["glow"], (s * (0.95 if side == "dominion" else 0.86), 0.1, z), (0.05, 0.1, 0.3))


def miner(model, m, side):
    """Length 2.8: a stubby hull with a drill at its nose and ore bins on its flanks."""
    body = section(side, 0.6, 0.5) if side == "dominion" else ellipse(0.6, 0.52, 10)
    loft(model, m["hull"], [(-1.4, body), (0.6, body), (0.9, [(x * 0.7, y * 0.7) for x, y in body])])
    loft(model, m["trim"], [(0.9, ellipse(0.32, 0.32, 8)), (1.4, [(0.0, 0.0)])])
    for s in (1, -1):
        block(model, m["dark"], (s * 0.75, -0.1, -0.3), (0.35, 0.55, 1.3))
        block(model, m["trim"], (s * 0.75, 0.2, -0.3), (0.38, 0.06, 1.32))
    loft(model, m["glass"], [(0.2, ellipse(0.3, 0.12, 6, lift=0.45)), (0.7, [(0.0, 0.42)])])
    for x in (0.3, -0.3):
        nacelle(model, m["dark"], x, 0.0, -1.7, -1.2, 0.18, sides=8)
        flame(model, m["glow"], x, 0.0, -1.7, 0.14, 0.6)
    block(model, m["glow"], (0, 0, 1.42), (0.08, 0.08, 0.06))


def cargo(model, m, side):
    """Length 3.2: a cab ahead of a spine that carries the goods. The Dominion stacks four square containers and
    pushes them with four engines; the Insurgency slings three rounded tanks round the spine and flies on two engines
    held out on struts."""
    cab = section(side, 0.45, 0.38, lift=0.1) if side == "dominion" else ellipse(0.45, 0.4, 10, lift=0.1)
    loft(model, m["hull"], [(0.9, cab), (1.4, cab), (1.6, [(x * 0.5, y * 0.5 + 0.05) for x, y in cab])])
    loft(model, m["glass"], [(1.1, ellipse(0.3, 0.1, 6, lift=0.42)), (1.5, [(0.0, 0.3)])])
    block(model, m["dark"], (0, 0.0, -0.3), (0.3, 0.3, 2.4))
    crates = [model.material("cargo_a", (0.72, 0.38, 0.16), roughness=0.7),
              model.material("cargo_b", (0.28, 0.40, 0.55), roughness=0.7)]
    if side == "dominion":
        for i, z in enumerate((0.4, -0.6)):
            for s in (1, -1):
                block(model, crates[(i + (s > 0)) % 2], (s * 0.36, 0.0, z), (0.55, 0.55, 0.85))
    else:
        for i, (x, y) in enumerate(((0.4, 0.16), (-0.4, 0.16), (0.0, -0.4))):
            tank = [(px + x, py + y) for px, py in ellipse(0.28, 0.28, 12)]
            shoulder = [(px + x, py + y) for px, py in ellipse(0.2, 0.2, 12)]
            loft(model, crates[i % 2], [(-1.05, [(x, y)]), (-0.95, shoulder), (-0.82, tank), (0.62, tank),
                                        (0.75, shoulder), (0.85, [(x, y)])])
            band = [(px + x, py + y) for px, py in ellipse(0.31, 0.31, 12)]
            loft(model, m["trim"], [(-0.16, band), (-0.06, band)])
    loft(model, m["hull"], [(-1.6, section(side, 0.6, 0.35)), (-1.0, section(side, 0.55, 0.32))])
    if side == "dominion":
        for x, y in ((0.35, 0.15), (-0.35, 0.15), (0.35, -0.2), (-0.35, -0.2)):
            nacelle(model, m["dark"], x, y, -1.85, -1.4, 0.13, sides=8)
            flame(model, m["glow"], x, y, -1.85, 0.1, 0.6)
    else:
        for s in (1, -1):
            block(model, m["dark"], (s * 0.62, 0.0, -1.3), (0.5, 0.08, 0.3))
            nacelle(model, m["dark"], s * 0.9, 0.0, -1.85, -1.0, 0.17, sides=10)
            flame(model, m["glow"], s * 0.9, 0.0, -1.85, 0.13, 0.7)


def flagship(model, m, side):
    """Length 12: the commander's ship, a capital hull with a broad wing, a crowned bridge and five engines."""
    if side == "dominion":
        loft(model, m["hull"], [(-6.0, section(side, 1.3, 0.8)), (2.5, section(side, 1.2, 0.8)),
                                (5.0, section(side, 0.6, 0.5)), (6.0, section(side, 0.15, 0.15))])
        for s in (1, -1):
            wing(model, m["trim"], s, ((1.0, 1.5), (1.0, -4.5)), ((3.4, -3.0), (3.4, -5.0)), 0.0, 0.2)
            fin(model, m["trim"], s * 2.8, -5.0, -3.4, 0.1, 1.2, s * 0.3)
    else:
        loft(model, m["hull"], [(-6.0, ellipse(1.1, 0.9, 12)), (-4.0, ellipse(1.3, 1.0, 12)),
                                (3.0, ellipse(1.1, 0.9, 12)), (6.0, ellipse(0.2, 0.2, 12))])
        for s in (1, -1):
            wing(model, m["trim"], s, ((1.0, 2.0), (1.0, -3.5)), ((3.6, -1.0), (3.6, -4.0)), 0.0, 0.18)
            nacelle(model, m["dark"], s * 3.5, 0.0, -4.5, -1.0, 0.32, sides=10)
            flame(model, m["glow"], s * 3.5, 0.0, -4.5, 0.26, 1.6)
    block(model, m["hull"], (0, 1.1, -3.0), (1.2, 1.1, 2.0))
    block(model, m["dark"], (0, 1.8, -2.8), (1.0, 0.35, 1.3))
    block(model, m["glass"], (0, 1.8, -2.12), (0.8, 0.14, 0.06))
    for s in (1, -1):
        fin(model, m["trim"], s * 0.4, -3.4, -2.6, 1.95, 0.7, s * 0.15)
    for z in (2.5, 0.5, -1.0):
        block(model, m["dark"], (0, 0.95, z), (0.7, 0.35, 0.7))
        block(model, m["trim"], (0, 1.05, z + 0.6), (0.14, 0.14, 1.0))
    for x, y in ((0.7, 0.3), (-0.7, 0.3), (0.0, -0.4), (0.0, 0.6)):
        nacelle(model, m["dark"], x, y, -6.6, -5.6, 0.36, sides=8)
        flame(model, m["glow"], x, y, -6.6, 0.3, 2.4)
    block(model, m["glow"], (0, 2.35, -2.8), (0.12, 0.12, 0.12))


def far_model(model, cells=FAR_CELLS):
    """The model folded onto a grid of `cells` along each of its sides: every corner moves to the middle of the corners
    that share its cell, and a triangle that loses a corner that way, or repeats one already kept, is dropped. The lit
    parts fold together, so that they stay joined, and the glowing ones apart, so that an engine's glow is not lost in
    its hull. Each folds on a grid of its own bounds."""
    folded = Model()
    folded.materials = model.materials
    for glowing in (False, True):
        meshes = [mesh for mesh in model.meshes.values()
                  if any(model.materials[mesh.material]["emissiveFactor"]) == glowing]
        corners = [p for mesh in meshes for p in mesh.positions]
        low = [min(p[i] for p in corners) for i in range(3)]
        size = [(max(p[i] for p in corners) - low[i]) / cells or 1.0 for i in range(3)]

        def cell(p):
            return tuple(min(int((p[i] - low[i]) / size[i]), cells - 1) for i in range(3))

        sums = {}
        for mesh in meshes:
            for p in mesh.positions:
                total = sums.setdefault(cell(p), [0.0, 0.0, 0.0, 0])
                for i in range(3):
                    total[i] += p[i]
                total[3] += 1
        middle = {key: tuple(t[i] / t[3] for i in range(3)) for key, t in sums.items()}
        kept = set()
        for mesh in meshes:
            target = folded.meshes.setdefault(mesh.material, Mesh(mesh.material))
            for t in range(0, len(mesh.indices), 3):
                keys = [cell(mesh.positions[i]) for i in mesh.indices[t:t + 3]]
                if len(set(keys)) < 3:
                    continue
                # One triangle for three cells in one turning order, whichever corner it starts at or part it came from.
                turn = keys.index(min(keys))
                key = tuple(keys[turn:] + keys[:turn])
                if key in kept:
                    continue
                kept.add(key)
                target.triangle(*(middle[k] for k in keys))
    return folded


SHIPS = {"starfighter": starfighter, "bomber": bomber, "capitalship": capitalship, "miner": miner, "cargo": cargo,
         "flagship": flagship}


def raider(model, m, side):
    """Length 1.8, as the starfighter's: a blunt hull patched from salvage, two prongs ahead of it, wings swept forward
    and two engines of different sizes."""
    body = [(-0.6, polygon(0.26, 0.15, 5, turn=math.pi / 2)), (0.1, polygon(0.3, 0.17, 5, turn=math.pi / 2)),
            (0.5, polygon(0.18, 0.12, 5, turn=math.pi / 2))]
    loft(model, m["hull"], body)
    for s in (1, -1):
        loft(model, m["dark"], [(0.3, ellipse(0.06, 0.06, 6)), (1.2, [(0.0, 0.0)])], offset=(s * 0.15, -0.02, 0))
        wing(model, m["trim"], s, ((0.2, 0.0), (0.2, -0.5)), ((0.9, 0.35), (0.9, 0.15)), 0.0, 0.05)
    fin(model, m["trim"], 0.0, -0.55, -0.1, 0.12, 0.3)
    loft(model, m["glass"], [(0.0, ellipse(0.1, 0.06, 6, lift=0.13)), (0.4, [(0.0, 0.1)])])
    for x, radius in ((0.14, 0.11), (-0.16, 0.08)):
        nacelle(model, m["dark"], x, 0.0, -0.8, -0.35, radius, sides=6)
        flame(model, m["glow"], x, 0.0, -0.8, radius * 0.8, 0.4)


# The corsairs' palette, and the ships they fly, as `ship_corsair_<kind>`.
CORSAIRS = {
    "hull": (0.27, 0.23, 0.21), "trim": (0.70, 0.24, 0.12), "dark": (0.11, 0.10, 0.10),
    "glow": (1.0, 0.38, 0.18), "glass": (1.0, 0.60, 0.38),
}
CORSAIR_SHIPS = {"raider": raider}


def write_two_parts(model, path):
    """Writes the lit meshes as one primitive coloured by its vertices, and the glowing ones as one unlit primitive."""
    lit = {"positions": [], "normals": [], "colors": [], "indices": []}
    glow = {"positions": [], "normals": [], "colors": [], "indices": []}
    glow_color = (1, 1, 1)
    for mesh in model.meshes.values():
        material = model.materials[mesh.material]
        glowing = any(material["emissiveFactor"])
        target = glow if glowing else lit
        color = material["pbrMetallicRoughness"]["baseColorFactor"][:3]
        if glowing:
            glow_color = color
        base = len(target["positions"])
        target["positions"] += mesh.positions
        target["normals"] += mesh.normals
        target["colors"] += [color] * len(mesh.positions)
        target["indices"] += [base + i for i in mesh.indices]

    blob, views, accessors, primitives = bytearray(), [], [], []

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def accessor(values, kind, target, bounds=False):
        flat = [c for value in values for c in value] if kind != "SCALAR" else values
        code, component = ("<{}H", 5123) if kind == "SCALAR" else ("<{}f", 5126)
        entry = {"bufferView": view(struct.pack(code.format(len(flat)), *flat), target), "componentType": component,
                 "count": len(values), "type": kind}
        if bounds:
            entry["min"] = [min(v[i] for v in values) for i in range(3)]
            entry["max"] = [max(v[i] for v in values) for i in range(3)]
        accessors.append(entry)
        return len(accessors) - 1

    for index, part in enumerate((lit, glow)):
        if len(part["positions"]) > 65535:
            raise SystemExit(f"{path}: too many vertices for 16-bit indices")
        attributes = {"POSITION": accessor(part["positions"], "VEC3", 34962, bounds=True),
                      "NORMAL": accessor(part["normals"], "VEC3", 34962)}
        if index == 0:
            attributes["COLOR_0"] = accessor(part["colors"], "VEC3", 34962)
        primitives.append({"attributes": attributes, "indices": accessor(part["indices"], "SCALAR", 34963),
                           "material": index})
    while len(blob) % 4:
        blob.append(0)
    materials = [
        {"name": "hull", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.5,
                                                  "roughnessFactor": 0.45}},
        {"name": "glow", "pbrMetallicRoughness": {"baseColorFactor": [*glow_color, 1]},
         "extensions": {"KHR_materials_unlit": {}}},
    ]
    document = {
        "asset": {"version": "2.0", "generator": "brask ship_models.py"},
        "extensionsUsed": ["KHR_materials_unlit"],
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": Path(path).stem, "mesh": 0}],
        "meshes": [{"primitives": primitives}],
        "materials": materials,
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


def main(folder, far_folder):
    folder, far_folder = Path(folder), Path(far_folder)
    folder.mkdir(parents=True, exist_ok=True)
    far_folder.mkdir(parents=True, exist_ok=True)
    for side in PALETTES:
        for kind, build in SHIPS.items():
            model = Model()
            build(model, parts(model, PALETTES[side]), side)
            write_two_parts(model, folder / f"ship_{side}_{kind}_mdl.glb")
            write_two_parts(far_model(model), far_folder / f"ship_{side}_{kind}_far_mdl.glb")
    for kind, build in CORSAIR_SHIPS.items():
        model = Model()
        build(model, parts(model, CORSAIRS), "corsair")
        write_two_parts(model, folder / f"ship_corsair_{kind}_mdl.glb")
        write_two_parts(far_model(model), far_folder / f"ship_corsair_{kind}_far_mdl.glb")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/cinematics/models",
         sys.argv[2] if len(sys.argv) > 2 else "content/bundles/sector_map/models")
