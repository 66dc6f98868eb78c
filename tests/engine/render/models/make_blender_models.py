"""Writes asteroid.glb with Blender's own glTF exporter, so that the tests read a file as the art tools write them.

    blender -b --factory-startup --python tests/engine/render/models/make_blender_models.py

A lumpy rock, made the same way every time: an icosphere whose vertices are pushed in and out by a fixed pattern,
with smooth normals and a rough grey material."""

import math
from pathlib import Path

import bpy

HERE = Path(__file__).resolve().parent

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=3, radius=1.0)
rock = bpy.context.active_object
rock.name = "Asteroid"
for vertex in rock.data.vertices:
    x, y, z = vertex.co
    bump = 1 + 0.18 * math.sin(3.1 * x + 1.7 * y) * math.cos(2.3 * z - 0.4 * x) + 0.08 * math.sin(7 * y)
    vertex.co = (x * bump * 1.3, y * bump, z * bump * 0.85)
for polygon in rock.data.polygons:
    polygon.use_smooth = True

material = bpy.data.materials.new("Rock")
material.use_nodes = True
shader = material.node_tree.nodes["Principled BSDF"]
shader.inputs["Base Color"].default_value = (0.42, 0.38, 0.35, 1)
shader.inputs["Roughness"].default_value = 0.9
rock.data.materials.append(material)

bpy.ops.export_scene.gltf(filepath=str(HERE / "asteroid.glb"), export_format="GLB", export_apply=True,
                          export_yup=True, export_texcoords=True, export_normals=True, export_materials="EXPORT")
