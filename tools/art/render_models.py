"""Renders binary glTF models to small PNG portraits, one each, for the contact sheets. Runs inside Blender:

    blender -b -t 2 --factory-startup --python tools/art/render_models.py -- OUT_FOLDER SIZE MODEL.glb...

Each model is framed from above at three quarters, as the base and the sector map show it, under a key light and a
cool rim light on a dark ground, and rendered with few samples: these pictures are for looking, not for shipping. A
model "<name>_mdl" is drawn with "<name>_engines" beside it, if there is one.
"""

import math
import sys
from pathlib import Path

import bpy
import numpy
from mathutils import Vector

# The glTF importer of Blender 3.4 still names an alias that newer NumPy dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def setup(size):
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 24
    scene.cycles.use_denoising = False
    scene.cycles.device = "CPU"
    scene.render.resolution_x = size
    scene.render.resolution_y = size
    scene.render.film_transparent = False
    scene.view_settings.view_transform = "Standard"
    world = bpy.data.worlds.new("World")
    scene.world = world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs[0].default_value = (0.012, 0.02, 0.045, 1)
    world.node_tree.nodes["Background"].inputs[1].default_value = 1.0
    return scene


def light(name, kind, energy, rotation, color=(1, 1, 1)):
    data = bpy.data.lights.new(name, kind)
    data.energy = energy
    data.color = color
    obj = bpy.data.objects.new(name, data)
    obj.rotation_euler = [math.radians(a) for a in rotation]
    bpy.context.scene.collection.objects.link(obj)


def frame(scene, objects):
    points = [obj.matrix_world @ Vector(corner) for obj in objects if obj.type == "MESH" for corner in obj.bound_box]
    low = Vector((min(p[i] for p in points) for i in range(3)))
    high = Vector((max(p[i] for p in points) for i in range(3)))
    center = (low + high) / 2
    radius = max((high - low).length / 2, 0.01)
    camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    scene.collection.objects.link(camera)
    scene.camera = camera
    camera.data.lens = 50
    distance = radius / math.tan(camera.data.angle / 2) * 1.05
    direction = Vector((0.55, -0.75, 0.62)).normalized()
    camera.location = center + direction * distance
    camera.rotation_euler = (center - camera.location).to_track_quat("-Z", "Y").to_euler()
    camera.data.clip_end = distance * 4


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    out, size, models = Path(args[0]), int(args[1]), args[2:]
    out.mkdir(parents=True, exist_ok=True)
    for model in models:
        clear()
        scene = setup(size)
        bpy.ops.import_scene.gltf(filepath=model)
        # A traffic craft's engine glow is a model of its own beside its hull, at the hull's origin.
        engines = Path(model).with_name(Path(model).name.replace("_mdl.glb", "_engines.glb"))
        if engines.name != Path(model).name and engines.exists():
            bpy.ops.import_scene.gltf(filepath=str(engines))
        objects = list(scene.objects)
        light("Key", "SUN", 3.5, (50, 10, 30))
        light("Rim", "SUN", 1.5, (-60, 0, 200), (0.6, 0.75, 1.0))
        frame(scene, objects)
        scene.render.filepath = str(out / (Path(model).stem + ".png"))
        bpy.ops.render.render(write_still=True)


main()
