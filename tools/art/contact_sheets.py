#!/usr/bin/env python3
"""Renders every icon, portrait, ship, building and sky of content into one labelled sheet each under docs/, to look
at the whole set side by side:

    python3 tools/art/contact_sheets.py [icons|portraits|ships|buildings|skies ...]

Icons and portraits are SVG, drawn with rsvg-convert; ships (the ship classes and the traffic craft) and buildings are
binary glTF, rendered by headless Blender (tools/art/render_models.py, on two threads); each sky of the activity view is its star field with one decal
laid over it as the sky's shader does, in a neutral tint, flattened longitude by latitude. ImageMagick's montage lays
out each sheet.
"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
DOCS = ROOT / "docs"
BACKGROUND = "#0b1222"


def svgs(pattern):
    return sorted(CONTENT.rglob(pattern))


SKYBOX = CONTENT / "bundles" / "cinematics" / "skybox"
DECALS = {"1": "cloud", "2": "lane", "3": "galaxy"}


def skies():
    return [SKYBOX / f"{stars.stem.removeprefix('skybox_stars_')}_{number}.sky"
            for stars in sorted(SKYBOX.glob("skybox_stars_*.png")) for number in DECALS]


def draw_sky(file, size, picture):
    """The stars with the decal added in a pale blue, as bright as a node's decal usually is."""
    from PIL import Image, ImageChops

    density, number = file.stem.rsplit("_", 1)
    stars = Image.open(SKYBOX / f"skybox_stars_{density}.png").convert("RGB")
    decal = Image.open(SKYBOX / f"skybox_decal_{DECALS[number]}.png").convert("RGB").resize(stars.size)
    tint = Image.new("RGB", stars.size, (150, 170, 235))
    sky = ImageChops.add(stars, ImageChops.multiply(decal, tint))
    sky.resize((size, size // 2), Image.LANCZOS).save(picture)


SHEETS = {
    "icons": (lambda: svgs("icon_*.svg"), 128, 14),
    "portraits": (lambda: [*svgs("avatar_*.svg"), *svgs("portrait_*.svg")], 192, 6),
    # The ship classes, then the craft that fly about the bases and sectors.
    "ships": (lambda: [*sorted((CONTENT / "bundles" / "cinematics" / "models").glob("ship_*_mdl.glb")),
                       *sorted(CONTENT.rglob("trf_*_mdl.glb"), key=lambda path: path.name)], 192, 6),
    "buildings": (lambda: sorted(CONTENT.rglob("bld_*_mdl.glb"), key=lambda path: path.name), 160, 13),
    "skies": (skies, 384, 3),
}


def draw(files, size, folder):
    pictures = [folder / f"{file.stem}.png" for file in files]
    models = [str(file) for file in files if file.suffix == ".glb"]
    for file, picture in zip(files, pictures):
        if file.suffix == ".sky":
            draw_sky(file, size, picture)
        if file.suffix == ".svg":
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "--keep-aspect-ratio", "-o",
                            str(picture), str(file)], check=True)
    if models:
        script = Path(__file__).with_name("render_models.py")
        # Blender's own Python takes the prefix of the first python3 on PATH, and so misses numpy under a Python of
        # another install (pyenv, a virtual environment): run it with the system's. A script that fails fails the run.
        env = {**os.environ, "PATH": os.pathsep.join(["/usr/bin", os.environ.get("PATH", "")])}
        subprocess.run(["blender", "-b", "-t", "2", "--factory-startup", "--python-exit-code", "1", "--python",
                        str(script), "--", str(folder), str(size), *models], check=True, stdout=subprocess.DEVNULL,
                       env=env)
    return pictures


def label(file):
    name = file.stem
    if file.suffix == ".sky":
        density, number = name.rsplit("_", 1)
        return f"{density.replace('_', ' ')}, {DECALS[number]}"
    for prefix in ("icon_", "bld_"):
        name = name.removeprefix(prefix)
    if name.startswith("trf_"):
        name = "traffic " + name.removeprefix("trf_")
    return name.removesuffix("_mdl").replace("_", " ")


def sheet(name):
    find, size, columns = SHEETS[name]
    files = find()
    if not files:
        print(f"{name}: nothing to draw")
        return
    with tempfile.TemporaryDirectory() as temporary:
        pictures = draw(files, size, Path(temporary))
        arguments = []
        for file, picture in zip(files, pictures):
            arguments += ["-label", label(file), str(picture)]
        out = DOCS / f"contact_{name}.png"
        subprocess.run(["montage", "-background", BACKGROUND, "-fill", "#c9d2e0", "-font", "DejaVu-Sans",
                        "-pointsize", "11", *arguments, "-tile", f"{min(columns, len(pictures))}x",
                        "-geometry", f"{size}x{size // 2 if name == 'skies' else size}+6+6", "-depth", "8", out],
                       check=True)
    print(f"{name}: {len(files)} in {out.relative_to(ROOT)}")


def main():
    for name in sys.argv[1:] or SHEETS:
        sheet(name)


if __name__ == "__main__":
    main()
