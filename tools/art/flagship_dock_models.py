#!/usr/bin/env python3
"""Writes the flagship platform of each side as binary glTF, in the shapes and palettes of the other base buildings:
a wide landing deck on a plinth with a docking gantry and lit guide rails.

    python3 tools/art/flagship_dock_models.py content/bundles/base_screens/models
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import plinth, roof, write_sides  # noqa: E402


def flagship_platform(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 4.4, 1.4, 8, y0=0.6, top_radius=4.0, turn=22.5)
    model.ring(m["glow"], (0, 0), 3.6, 3.9, 2.0, sides=16, height=0.2)
    model.box(m["dark"], (0, 0), (5.0, 0.4, 2.2), y0=2.0)
    model.box(m["trim"], (-2.8, 0), (0.5, 5.0, 0.5), y0=2.0)
    model.box(m["trim"], (2.8, 0), (0.5, 5.0, 0.5), y0=2.0)
    model.box(m["trim"], (0, 0), (6.1, 0.5, 0.5), y0=7.0)
    model.box(m["glow"], (0, 0), (1.2, 0.4, 0.4), y0=7.5)
    roof(model, m, side, (-2.8, -2.6), 0.8, 1.6)


def main(folder):
    write_sides(folder, flagship_platform, "flagship_platform")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/base_screens/models")
