#!/usr/bin/env python3
"""Writes the tech workshop of each side as binary glTF, in the shapes and palettes of the other base buildings: a
low fabrication hall with a gantry crane over its bench, a lit furnace and a chimney.

    python3 tools/art/workshop_models.py content/bundles/research_screens/models
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import plinth, roof, write_sides  # noqa: E402


def tech_workshop(model, m, side):
    plinth(model, m)
    # The hall, with a lit seam along its front.
    model.box(m["hull"], (-0.8, 0.8), (6.4, 3.2, 4.6), y0=0.6)
    model.box(m["trim"], (-0.8, 0.8), (6.8, 0.4, 5.0), y0=3.8)
    model.box(m["glow"], (-0.8, -1.55), (5.0, 0.2, 0.1), y0=2.6)
    # The bench out front, under its gantry.
    model.box(m["dark"], (1.2, -3.2), (4.4, 0.9, 1.6), y0=0.6)
    for x in (-1.0, 3.4):
        model.box(m["trim"], (x, -3.2), (0.4, 4.2, 0.4), y0=0.6)
    model.box(m["hull"], (1.2, -3.2), (4.8, 0.4, 0.6), y0=4.8)
    model.box(m["glow"], (1.6, -3.2), (0.5, 0.5, 0.5), y0=3.9)
    # The furnace and its chimney.
    model.prism(m["dark"], (3.3, 1.6), 1.3, 2.2, 8, y0=0.6)
    model.ring(m["glow"], (3.3, 1.6), 0.9, 1.35, 2.0, sides=8, height=0.2)
    model.prism(m["hull"], (3.3, 1.6), 0.5, 5.8, 8, y0=2.8, top_radius=0.4)
    roof(model, m, side, (-2.2, 1.2), 1.1, 4.2)


def main(folder):
    write_sides(folder, tech_workshop, "tech_workshop")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/research_screens/models")
