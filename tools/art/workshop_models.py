#!/usr/bin/env python3
"""Writes the tech workshop of each side as binary glTF, in the palettes of the other base buildings: a long
fabrication hall under a sawtooth roof, whose lit north lights no other building has, with a gantry crane over the
yard in front and a furnace with twin chimneys behind. It has no spire or dome of its side: from the base's camera a
low hall under one reads as the cantina.

    python3 tools/art/workshop_models.py content/bundles/research_screens/models
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import plinth, write_sides  # noqa: E402


def tech_workshop(model, m, side):
    plinth(model, m)
    # The hall, and its roof of three teeth, each with its glazed face lit.
    model.box(m["hull"], (-0.4, 1.2), (7.8, 2.2, 4.4), y0=0.6)
    for x in (-3.0, -0.4, 2.2):
        model.box(m["trim"], (x, 1.2), (2.4, 0.6, 4.4), y0=2.8)
        model.box(m["dark"], (x - 0.3, 1.2), (1.8, 0.6, 4.4), y0=3.4)
        model.box(m["glass"], (x + 0.8, 1.2), (0.15, 1.1, 4.2), y0=3.4)
    # The yard in front: a bench under a gantry that spans it, its hoist lit.
    model.box(m["dark"], (0.6, -3.3), (3.2, 0.8, 1.4), y0=0.6)
    for x in (-3.4, 3.4):
        model.box(m["trim"], (x, -3.3), (0.5, 5.4, 0.5), y0=0.6)
    model.box(m["hull"], (0, -3.3), (7.4, 0.5, 0.8), y0=6.0)
    model.box(m["glow"], (0.6, -3.3), (0.8, 0.7, 0.8), y0=5.3)
    # The furnace behind the hall, with its twin chimneys.
    model.prism(m["dark"], (0.8, 4.4), 1.2, 1.8, 8, y0=0.6)
    model.ring(m["glow"], (0.8, 4.4), 0.8, 1.25, 1.6, sides=8, height=0.2)
    for x in (-0.6, 2.2):
        model.prism(m["hull"], (x, 4.4), 0.45, 7.0, 8, y0=0.6, top_radius=0.35)
        model.ring(m["glow"], (x, 4.4), 0.3, 0.5, 7.4, sides=8, height=0.2)


def main(folder):
    write_sides(folder, tech_workshop, "tech_workshop")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/research_screens/models")
