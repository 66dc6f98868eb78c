#!/usr/bin/env python3
"""Writes the small craft that fly around the player base as binary glTF, in the palettes of the base buildings: a
shuttle, a cargo hauler and an escort fighter for each side, and the unmarked haulers of the convoys that cross the
sectors. Each craft comes in three files: its hull
(`trf_<side>_<kind>_mdl.glb`), the glow of its engines (`..._engines.glb`), which shows while it flies, and its landing
gear (`..._gear.glb`), which shows while it stands on a pad. Noses point along +z.

    python3 tools/art/traffic_models.py content/bundles/base/models content/bundles/sector_map/models
"""

import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import PALETTES, Model, parts  # noqa: E402


def oriented(mesh, a, b, c, inside):
    """A triangle facing away from the point `inside`."""
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    centre = [(a[i] + b[i] + c[i]) / 3 for i in range(3)]
    if sum(n[i] * (centre[i] - inside[i]) for i in range(3)) < 0:
        b, c = c, b
    mesh.triangle(a, b, c)


def loft(model, material, sections, offset=(0.0, 0.0, 0.0)):
    """A closed body through cross-sections along z: each section is (z, [(x, y), ...]), all with as many points.
    A section of one point is a tip."""
    m = model.mesh(material)
    ox, oy, oz = offset

    def ring(section):
        z, points = section
        return [(ox + x, oy + y, oz + z) for x, y in points]

    def centre(section):
        z, points = section
        return (ox + sum(p[0] for p in points) / len(points), oy + sum(p[1] for p in points) / len(points), oz + z)

    count = max(len(points) for _, points in sections)
    for s0, s1 in zip(sections, sections[1:]):
        r0, r1 = ring(s0), ring(s1)
        inside = [(a + b) / 2 for a, b in zip(centre(s0), centre(s1))]
        for i in range(count):
            j = (i + 1) % count
            a0, b0 = r0[i % len(r0)], r0[j % len(r0)]
            a1, b1 = r1[i % len(r1)], r1[j % len(r1)]
            if len(r0) > 1:
                oriented(m, a0, b0, a1, inside)
            if len(r1) > 1:
                oriented(m, b0, b1, a1, inside)
    for section, step in ((sections[0], 1), (sections[-1], -1)):
        r = ring(section)
        if len(r) < 3:
            continue
        c = centre(section)
        inside = (c[0], c[1], c[2] + step)
        for i in range(len(r)):
            oriented(m, c, r[i], r[(i + 1) % len(r)], inside)


def ellipse(width, height, sides=8, lift=0.0):
    return [(width * math.cos(2 * math.pi * i / sides + math.pi / sides),
             lift + height * math.sin(2 * math.pi * i / sides + math.pi / sides)) for i in range(sides)]


def block(model, material, center, size):
    """A box centred on a point."""
    (x, y, z), (sx, sy, sz) = center, size
    loft(model, material, [(z - sz / 2, [(x - sx / 2, y - sy / 2), (x + sx / 2, y - sy / 2), (x + sx / 2, y + sy / 2),
                                         (x - sx / 2, y + sy / 2)]),
                           (z + sz / 2, [(x - sx / 2, y - sy / 2), (x + sx / 2, y - sy / 2), (x + sx / 2, y + sy / 2),
                                         (x - sx / 2, y + sy / 2)])])


def nacelle(model, material, x, y, z0, z1, radius, sides=8, nose=0.8):
    """An engine pod along z, its intake narrowed."""
    loft(model, material, [(z0, ellipse(radius, radius, sides)), (z1 - radius * nose, ellipse(radius, radius, sides)),
                           (z1, ellipse(radius * 0.6, radius * 0.6, sides))], offset=(x, y, 0))


def wing(model, material, side, root, tip, y, thickness):
    """A flat swept wing: root and tip are ((x, z_front), (x, z_back)) pairs on one side; side is 1 or -1."""
    (rx, rf), (_, rb) = root
    (tx, tf), (_, tb) = tip
    m = model.mesh(material)
    top = [(side * rx, y + thickness, rf), (side * tx, y + thickness * 0.4, tf), (side * tx, y + thickness * 0.4, tb),
           (side * rx, y + thickness, rb)]
    bottom = [(p[0], y - (p[1] - y) * 0.5, p[2]) for p in top]
    inside = (side * (rx + tx) / 2, y, (rf + rb + tf + tb) / 4)
    for face in ((top[0], top[1], top[2]), (top[0], top[2], top[3]), (bottom[0], bottom[1], bottom[2]),
                 (bottom[0], bottom[2], bottom[3])):
        oriented(m, *face, inside)
    for i in range(4):
        j = (i + 1) % 4
        oriented(m, top[i], top[j], bottom[j], inside)
        oriented(m, top[i], bottom[j], bottom[i], inside)


def flame(model, material, x, y, z, radius, length, sides=6):
    """The glow behind an engine: a cone that points backwards."""
    loft(model, material, [(z - length, [(0.0, 0.0)]), (z, ellipse(radius, radius, sides))], offset=(x, y, 0))


def leg(model, material, x, z, height, foot=0.35):
    block(model, material, (x, -height / 2, z), (0.18, height, 0.18))
    block(model, material, (x, -height, z), (foot, 0.08, foot))


def shuttle(hull, engines, gear, side):
    """A short passenger craft: a rounded body with a canopy, stub wings and two engines."""
    m, e, g = parts(hull, PALETTES[side]), parts(engines, PALETTES[side]), parts(gear, PALETTES[side])
    body = [(-1.9, ellipse(0.8, 0.6, 8)), (-1.2, ellipse(1.0, 0.8, 8)), (0.8, ellipse(1.0, 0.8, 8)),
            (1.7, ellipse(0.7, 0.55, 8, lift=-0.05)), (2.3, ellipse(0.25, 0.2, 8, lift=-0.1))]
    loft(hull, m["hull"], body)
    loft(hull, m["glass"], [(0.4, ellipse(0.55, 0.3, 6, lift=0.55)), (1.4, ellipse(0.4, 0.22, 6, lift=0.45)),
                            (1.8, [(0.0, 0.45)])])
    block(hull, m["trim"], (0, 0.0, -0.2), (2.12, 0.3, 1.6))
    for s in (1, -1):
        wing(hull, m["trim"] if side == "dominion" else m["hull"], s, ((0.9, 0.4), (0.9, -1.5)), ((2.3, -0.6), (2.3, -1.6)),
             -0.1, 0.12)
        nacelle(hull, m["dark"], s * 1.3, 0.25, -2.1, -0.3, 0.32)
        flame(engines, e["glow"], s * 1.3, 0.25, -2.1, 0.26, 1.4)
    if side == "dominion":
        loft(hull, m["trim"], [(-1.8, [(-0.08, 0.6), (0.08, 0.6), (0.05, 1.5), (-0.05, 1.5)]),
                               (-0.8, [(-0.08, 0.7), (0.08, 0.7), (0.04, 0.75), (-0.04, 0.75)])])
    else:
        for s in (1, -1):
            loft(hull, m["trim"], [(-1.8, [(s * 0.45, 0.5), (s * 0.55, 0.5), (s * 0.9, 1.1), (s * 0.8, 1.1)]),
                                   (-1.0, [(s * 0.45, 0.6), (s * 0.55, 0.6), (s * 0.6, 0.65), (s * 0.5, 0.65)])])
    block(hull, m["glow"], (0, -0.05, 2.0), (0.3, 0.12, 0.1))
    for x, z in ((0.6, -1.0), (-0.6, -1.0), (0.0, 1.3)):
        leg(gear, g["dark"], x, z, 1.3)


def hauler(hull, engines, gear, side):
    """A slow freighter: a cab in front of a long spine that carries cargo pods, and four engines at the back."""
    m, e, g = parts(hull, PALETTES[side]), parts(engines, PALETTES[side]), parts(gear, PALETTES[side])
    cargo = [hull.material("cargo_a", (0.72, 0.38, 0.16), roughness=0.7), hull.material("cargo_b", (0.28, 0.40, 0.55),
                                                                                       roughness=0.7)]
    loft(hull, m["hull"], [(2.6, ellipse(1.1, 0.9, 8, lift=0.3)), (4.0, ellipse(1.0, 0.8, 8, lift=0.3)),
                           (4.8, ellipse(0.55, 0.45, 8, lift=0.25))])
    loft(hull, m["glass"], [(4.0, ellipse(0.8, 0.25, 6, lift=0.75)), (4.6, ellipse(0.45, 0.18, 6, lift=0.6))])
    block(hull, m["dark"], (0, 0.3, -0.8), (0.6, 0.5, 7.0))
    for i, z in enumerate((1.4, -0.3, -2.0)):
        for s in (1, -1):
            block(hull, cargo[(i + (s > 0)) % 2], (s * 0.85, 0.0, z), (1.1, 1.1, 1.5))
    block(hull, m["trim"], (0, 0.6, -0.3), (0.9, 0.14, 5.4))
    loft(hull, m["hull"], [(-4.6, ellipse(1.3, 0.8, 8, lift=0.3)), (-3.2, ellipse(1.2, 0.75, 8, lift=0.3)),
                           (-2.8, ellipse(0.6, 0.5, 8, lift=0.3))])
    for x, y in ((1.0, 0.75), (-1.0, 0.75), (1.0, -0.15), (-1.0, -0.15)):
        nacelle(hull, m["dark"], x, y, -5.0, -3.4, 0.38)
        flame(engines, e["glow"], x, y, -5.0, 0.3, 1.8)
    block(hull, m["glow"], (0, 1.15, -4.2), (0.2, 0.5, 0.2))
    for x, z in ((1.0, -3.6), (-1.0, -3.6), (0.9, 3.4), (-0.9, 3.4)):
        leg(gear, g["dark"], x, z, 1.3, foot=0.5)


def escort(hull, engines, gear, side):
    """A small fighter that flies in formation: a dart with swept wings and one engine."""
    m, e, g = parts(hull, PALETTES[side]), parts(engines, PALETTES[side]), parts(gear, PALETTES[side])
    loft(hull, m["hull"], [(-1.4, ellipse(0.45, 0.35, 6)), (0.2, ellipse(0.5, 0.4, 6)),
                           (1.2, ellipse(0.3, 0.25, 6, lift=-0.05)), (2.0, [(0.0, -0.05)])])
    loft(hull, m["glass"], [(-0.2, ellipse(0.3, 0.2, 6, lift=0.35)), (0.9, [(0.0, 0.3)])])
    for s in (1, -1):
        wing(hull, m["trim"], s, ((0.4, 0.3), (0.4, -1.3)), ((2.0, -1.0), (2.0, -1.5)), 0.0, 0.1)
        block(hull, m["dark"], (s * 1.95, 0.05, -1.0), (0.12, 0.12, 1.4))
    loft(hull, m["trim"], [(-1.4, [(-0.06, 0.3), (0.06, 0.3), (0.04, 1.0), (-0.04, 1.0)]),
                           (-0.5, [(-0.06, 0.35), (0.06, 0.35), (0.03, 0.4), (-0.03, 0.4)])])
    nacelle(hull, m["dark"], 0, 0, -1.7, -1.0, 0.3)
    flame(engines, e["glow"], 0, 0, -1.7, 0.24, 1.5)
    for x, z in ((0.4, -0.6), (-0.4, -0.6), (0.0, 0.9)):
        leg(gear, g["dark"], x, z, 0.8)


def landing_pad(model, m):
    """A raised round pad with a lit ring and a landing mark, where the craft stand between flights."""
    model.prism(m["dark"], (0, 0), 4.6, 0.5, 12, turn=15)
    model.prism(m["hull"], (0, 0), 4.2, 0.1, 12, y0=0.5, turn=15)
    model.ring(m["glow"], (0, 0), 3.4, 3.7, 0.6, sides=24, height=0.04)
    model.box(m["trim"], (0, 0), (2.4, 0.05, 0.5), y0=0.6)
    model.box(m["trim"], (-0.95, 0), (0.5, 0.05, 1.8), y0=0.6)
    model.box(m["trim"], (0.95, 0), (0.5, 0.05, 1.8), y0=0.6)
    for angle in range(0, 360, 90):
        x, z = 4.3 * math.cos(math.radians(angle + 45)), 4.3 * math.sin(math.radians(angle + 45))
        model.prism(m["trim"], (x, z), 0.2, 1.2, 6, y0=0.5)
        model.prism(m["glow"], (x, z), 0.22, 0.2, 6, y0=1.7)


CRAFT = {"shuttle": shuttle, "hauler": hauler, "escort": escort}

# Freighters of no side: worn white hulls with rust-red trim.
CIVIL = {"hull": (0.62, 0.62, 0.60), "trim": (0.55, 0.22, 0.16), "dark": (0.20, 0.20, 0.22), "glow": (0.75, 0.85, 1.0),
         "glass": (0.70, 0.80, 0.90)}


def main(folder, convoy_folder):
    folder, convoy_folder = Path(folder), Path(convoy_folder)
    folder.mkdir(parents=True, exist_ok=True)
    convoy_folder.mkdir(parents=True, exist_ok=True)
    PALETTES["civil"] = CIVIL
    hull, engines, gear = Model(), Model(), Model()
    hauler(hull, engines, gear, "civil")
    hull.write(convoy_folder / "trf_civil_hauler_mdl.glb")
    engines.write(convoy_folder / "trf_civil_hauler_engines.glb")
    del PALETTES["civil"]
    for side in PALETTES:
        for kind, build in CRAFT.items():
            hull, engines, gear = Model(), Model(), Model()
            build(hull, engines, gear, side)
            hull.write(folder / f"trf_{side}_{kind}_mdl.glb")
            engines.write(folder / f"trf_{side}_{kind}_engines.glb")
            gear.write(folder / f"trf_{side}_{kind}_gear.glb")
        pad = Model()
        landing_pad(pad, parts(pad, PALETTES[side]))
        pad.write(folder / f"trf_{side}_landing_pad.glb")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/base/models",
         sys.argv[2] if len(sys.argv) > 2 else "content/bundles/sector_map/models")
