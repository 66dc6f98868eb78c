#!/usr/bin/env python3
"""Bakes the skies behind the activity view and its fights, and writes the assets that show them:

    python3 tools/art/skybox_art.py content/bundles/cinematics

A sky is two layers on a sphere round the skybox camera. The stars are the sector's: how densely they lie, with a faint
glow of the galaxy's band behind them, follows the density of the sector's region (very sparse, sparse, dense). Over
them lies a decal, a great shape in grey that the node tints with its own colour, brightness and drift: a cloud of gas
(Decal1), a lane of dust and glowing stars (Decal2) or a far spiral galaxy with a few wisps (Decal3). One skybox object
for each density and decal is what the cinematics settings name (content/definitions/constants.yaml), and the camera
rig turns its camera with the camera of the cinematic that shows. Everything lands in `skybox.yaml` and `skybox/`.

Both layers are longitude by latitude, as the planets' surfaces are (tools/art/planet_art.py): u runs east from +x
round through +z, v from the south pole to the north. The activity view's camera looks along +z and a little down,
so the decals are drawn about longitude 90 degrees and just under the horizon.
"""

import math
import sys
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
from planet_art import Noise, hex_rgb, uv_sphere  # noqa: E402

STAR_WIDTH, STAR_HEIGHT = 2048, 1024
DECAL_WIDTH, DECAL_HEIGHT = 1024, 512
# The layer that only the skybox camera draws.
SKYBOX_LAYER = 24
RADIUS = 400

# Density: stars, how bright the galaxy's band glows behind them, the colour of the deep and of the band, the seed.
DENSITIES = {
    "very_sparse": ("VerySparse", 1400, 0.10, "#020309", "#2a2c44", 31),
    "sparse": ("Sparse", 3600, 0.22, "#03040c", "#34385a", 32),
    "dense": ("Dense", 8000, 0.42, "#04050f", "#4a4670", 33),
}
DECALS = {1: "cloud", 2: "lane", 3: "galaxy"}


def directions(width, height):
    """The direction of each texel's centre, row 0 at the north pole, and its latitude."""
    lon = (np.arange(width) + 0.5) / width * 2 * math.pi
    lat = (0.5 - (np.arange(height) + 0.5) / height) * math.pi
    lon, lat = np.meshgrid(lon, lat)
    return np.stack([np.cos(lat) * np.cos(lon), np.sin(lat), np.cos(lat) * np.sin(lon)]), lat, lon


def angle_to(p, lon, lat):
    """The angle between each direction and the one at that longitude and latitude (radians)."""
    centre = np.array([math.cos(lat) * math.cos(lon), math.sin(lat), math.cos(lat) * math.sin(lon)])
    return np.arccos(np.clip(np.tensordot(centre, p, axes=1), -1, 1))


def band_distance(p, tilt, turn):
    """How far each direction lies from a great circle, tilted by `tilt` about x and turned by `turn` about y."""
    normal = np.array([0.0, 1.0, 0.0])
    ct, st = math.cos(tilt), math.sin(tilt)
    normal = np.array([normal[0], ct * normal[1] - st * normal[2], st * normal[1] + ct * normal[2]])
    cy, sy = math.cos(turn), math.sin(turn)
    normal = np.array([cy * normal[0] + sy * normal[2], normal[1], -sy * normal[0] + cy * normal[2]])
    return np.abs(np.arcsin(np.clip(np.tensordot(normal, p, axes=1), -1, 1)))


def stars(count, band, deep, glow, seed):
    """Stars spread evenly over the sphere, more of them along the galaxy's band, over a faint glow of the band."""
    p, lat, _ = directions(STAR_WIDTH, STAR_HEIGHT)
    noise = Noise(seed)
    lane = band_distance(p, 0.5, 0.9)
    haze = np.exp(-(lane / 0.28) ** 2) * (0.55 + 0.9 * noise.fractal(p * 1.5, octaves=5))
    colour = np.array(hex_rgb(deep)) + (band * haze)[..., None] * np.array(hex_rgb(glow))
    rng = np.random.default_rng(seed)
    placed = 0
    tints = [np.array(hex_rgb(c)) for c in ("#ffffff", "#cfe0ff", "#fff0d0", "#ffd2b0", "#b8ccff")]
    while placed < count:
        d = rng.normal(size=3)
        d /= np.linalg.norm(d)
        star_lat, star_lon = math.asin(d[1]), math.atan2(d[2], d[0]) % (2 * math.pi)
        # Half the stars keep to the band.
        if placed % 2 and abs(math.asin(np.dot(d, band_normal(0.5, 0.9)))) > 0.3 * rng.random() + 0.05:
            continue
        placed += 1
        x = star_lon / (2 * math.pi) * STAR_WIDTH
        y = (0.5 - star_lat / math.pi) * STAR_HEIGHT
        bright = 0.35 + 0.65 * rng.random() ** 4
        # Sharp: the activity view shows a quarter of the sphere across the screen, so a texel is two or three pixels.
        size = 0.42 + 0.7 * rng.random() ** 8
        tint = tints[rng.integers(len(tints))]
        # A star is a soft dot, as wide across as it is high on the sphere: wider in texels towards the poles.
        stretch = 1 / max(math.cos(star_lat), 0.05)
        for dy in range(-2, 3):
            row = int(y) + dy
            if not 0 <= row < STAR_HEIGHT:
                continue
            reach = int(math.ceil(2 * stretch))
            for dx in range(-reach, reach + 1):
                column = (int(x) + dx) % STAR_WIDTH
                r2 = ((int(x) + dx + 0.5 - x) / stretch) ** 2 + (row + 0.5 - y) ** 2
                light = bright * math.exp(-r2 / (size * size))
                if light > 0.01:
                    colour[row, column] = np.maximum(colour[row, column], colour[row, column] + light * tint)
    return colour


def band_normal(tilt, turn):
    ct, st = math.cos(tilt), math.sin(tilt)
    normal = np.array([0.0, ct, st])
    cy, sy = math.cos(turn), math.sin(turn)
    return np.array([cy * normal[0] + sy * normal[2], normal[1], -sy * normal[0] + cy * normal[2]])


def decal(kind, seed):
    """A shape in grey, 0 where the decal leaves the stars alone."""
    p, lat, lon = directions(DECAL_WIDTH, DECAL_HEIGHT)
    noise = Noise(seed)
    front = math.pi / 2
    if kind == "cloud":
        # A billowing cloud ahead and to the left, brightest in its folds, with a darker heart.
        distance = angle_to(p, front - 0.35, -0.22) + (noise.fractal(p * 2.2, octaves=5) - 0.5) * 0.9
        body = np.clip(1 - distance / 0.95, 0, 1) ** 1.6
        folds = np.clip(noise.fractal(p * 4.5, octaves=5) * 1.6 - 0.45, 0, 1)
        heart = np.clip(1 - angle_to(p, front - 0.3, -0.2) / 0.25, 0, 1)
        shape = body * (0.35 + folds) * (1 - 0.5 * heart)
        shape += 0.25 * np.clip(1 - angle_to(p, front + 0.9, 0.2) / 0.6, 0, 1) ** 2 * folds
    elif kind == "lane":
        # A lane of glowing dust across the sky, split along its middle by a dark rift.
        distance = band_distance(p, 0.7, 5.0) + (noise.fractal(p * 2.0, octaves=4) - 0.5) * 0.18
        lane = np.exp(-(distance / 0.2) ** 2) * (0.4 + noise.fractal(p * 5, octaves=5))
        rift = np.exp(-(distance / 0.07) ** 2) * np.clip(noise.fractal(p * 2.5, octaves=4) * 2.2 - 0.6, 0, 1)
        shape = lane * (1 - 0.7 * rift)
    else:
        # A far spiral galaxy seen from above its plane, and faint wisps round it.
        shape = 0.2 * np.clip(noise.fractal(p * 3, octaves=4) - 0.5, 0, 1)
        centre_lon, centre_lat = front + 0.45, -0.12
        d = angle_to(p, centre_lon, centre_lat)
        # Polar angle about the centre, measured in the tangent plane.
        east = np.array([-math.sin(centre_lon), 0, math.cos(centre_lon)])
        north = np.array([-math.sin(centre_lat) * math.cos(centre_lon), math.cos(centre_lat),
                          -math.sin(centre_lat) * math.sin(centre_lon)])
        theta = np.arctan2(np.tensordot(north, p, axes=1), np.tensordot(east, p, axes=1))
        r = d / 0.32
        arms = 0.5 + 0.5 * np.cos(2 * (theta - 3.2 * np.log(r + 0.05)))
        disc = np.exp(-r * 2.4) * (0.35 + 0.65 * arms ** 2) * (0.7 + 0.6 * noise.fractal(p * 14, octaves=3))
        core = np.exp(-(r / 0.12) ** 2)
        shape += np.where(r < 1.6, disc * 1.5 + core, 0)
    return np.clip(shape, 0, 1)


def save(values, path):
    Image.fromarray((np.clip(values, 0, 1) * 255).astype(np.uint8)).convert("RGB").save(path, optimize=True)


SHADER = """asset: sh_skybox
type: Shader
Name: Brask/Skybox
# Stars, and over them the node's decal: tinted by _DecalCol, as bright as _DecalIntensity, drifting east by
# _DecalMovement turns a second. No light and no fog: the sky stands behind everything.
Fragment: |
  uniform sampler2D _DecalTex;
  uniform vec4 _DecalCol;
  uniform float _DecalIntensity, _DecalMovement;
  vec4 Shade() {
      vec3 sky = texture(_MainTex, v_uv).rgb * _Color.rgb;
      vec3 shape = texture(_DecalTex, vec2(v_uv.x + u_time * _DecalMovement, v_uv.y)).rgb;
      return vec4(sky + shape * _DecalCol.rgb * _DecalIntensity, 1.0);
  }
Blend: Opaque
DepthWrite: false
RenderQueue: 1000
Defaults:
  Colors: {_DecalCol: "#6a7ab8"}
  Floats: {_DecalIntensity: 1, _DecalMovement: 0}
"""

RIG = f"""object: skybox_camera_rig
# The skybox object is put under the rig, round the camera, which turns with the camera of the cinematic that shows.
# It draws first and clears the screen; the cinematics' cameras then clear only depth.
CinematicSkyboxConstraint: {{DestinationTransform: "@SkyboxCamera"}}
children:
  - name: SkyboxCamera
    Camera: {{FieldOfView: 55, NearClipPlane: 1, FarClipPlane: {RADIUS * 2}, CullingMask: {1 << SKYBOX_LAYER},
             Depth: 0.5, BackgroundColor: "#020308"}}
"""


def main(bundle):
    bundle = Path(bundle)
    images = bundle / "skybox"
    images.mkdir(parents=True, exist_ok=True)
    documents = ["# Made by tools/art/skybox_art.py: the skies of the activity view and its fights.\n" +
                 uv_sphere("mesh_skybox_sphere", rings=16, segments=32, radius=RADIUS), SHADER, RIG]
    for number, kind in DECALS.items():
        save(decal(kind, 40 + number), images / f"skybox_decal_{kind}.png")
        documents.append(f"image: skybox_decal_{kind}\nfile: skybox/skybox_decal_{kind}.png\nwrap: Repeat\n"
                         "filter: Bilinear\n")
    for name, (_, count, band, deep, glow, seed) in DENSITIES.items():
        save(stars(count, band, deep, glow, seed), images / f"skybox_stars_{name}.png")
        documents.append(f"image: skybox_stars_{name}\nfile: skybox/skybox_stars_{name}.png\nwrap: Repeat\n"
                         "filter: Bilinear\n")
        for number, kind in DECALS.items():
            documents.append(f"asset: mat_skybox_{name}_{number}\ntype: Material\nShader: sh_skybox\n"
                             f"Textures: {{_MainTex: skybox_stars_{name}, _DecalTex: skybox_decal_{kind}}}\n")
            documents.append(f"object: skybox_{name}_{number}\nlayer: {SKYBOX_LAYER}\n"
                             f"MeshRenderer: {{Mesh: mesh_skybox_sphere, Material: mat_skybox_{name}_{number}}}\n")
    (bundle / "skybox.yaml").write_text("---\n".join(documents))
    print(f"{len(DENSITIES)} star fields and {len(DECALS)} decals in {bundle}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/cinematics")
