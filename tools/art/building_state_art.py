#!/usr/bin/env python3
"""Writes what the base's buildings show of their state, and the animation graph that shows it:

    python3 tools/art/building_state_art.py content/bundles/base

A building under construction or being upgraded stands in a cage of yellow scaffolding, with welding sparks flying
and a work lamp blinking on top; a building at work shows a beacon that pulses above its roof; an idle one shows the
beacon dark and its amber lamp blinking slowly, on and off, so that a still base is drawn again only at each blink. In move mode the building being moved lifts off its slot and bobs over a ring of
light, and every other building stands in a ring that says whether the moved one may take its place: green, pulsing,
where it may, red where it may not. The building's view fires the state's trigger on its animator (Construction,
Upgrading, Active, Inactive; Moving, PlacementValid, PlacementInvalid in move mode), and the graph written here plays
the clip of that state over the building's model and the parts that the building template (content/templates/base.yaml)
puts under its "State" object. The cage is a unit cube and the rings a band one unit across, which the template
scales to the building's size. Everything lands in `building_states.yaml`.
"""

import math
import sys
from pathlib import Path

import numpy as np

YELLOW, STEEL = "#e8b030", "#4a5260"


def beam(a, b, width, colour, mesh):
    """A square beam from a to b: four sides and two ends, flat-shaded."""
    a, b = np.array(a, float), np.array(b, float)
    axis = b - a
    axis /= np.linalg.norm(axis)
    helper = np.array([0, 1, 0]) if abs(axis[1]) < 0.9 else np.array([1, 0, 0])
    u = np.cross(axis, helper)
    u /= np.linalg.norm(u)
    v = np.cross(axis, u)
    half = width / 2
    corners = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    ring = lambda centre: [centre + half * (x * u + y * v) for x, y in corners]
    bottom, top = ring(a), ring(b)
    quads = [(bottom[i], bottom[(i + 1) % 4], top[(i + 1) % 4], top[i]) for i in range(4)]
    quads += [tuple(reversed(bottom)), tuple(top)]
    for quad in quads:
        normal = np.cross(quad[1] - quad[0], quad[2] - quad[0])
        normal /= np.linalg.norm(normal) or 1
        base = len(mesh["Vertices"])
        for corner in quad:
            mesh["Vertices"].append(corner)
            mesh["Normals"].append(normal)
            mesh["Colors"].append(colour)
        mesh["Triangles"] += [base, base + 2, base + 1, base, base + 3, base + 2]


def new_mesh():
    return {"Vertices": [], "Normals": [], "Colors": [], "Triangles": []}


def scaffold():
    """A cage round a unit cube standing on the ground: corner posts, three levels of rails, a brace on each side."""
    mesh = new_mesh()
    r, w = 0.52, 0.03
    corners = [(-r, -r), (r, -r), (r, r), (-r, r)]
    for x, z in corners:
        beam((x, 0, z), (x, 1.08, z), w, YELLOW, mesh)
    for level, colour in ((0.36, STEEL), (0.72, YELLOW), (1.06, STEEL)):
        for i in range(4):
            (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % 4]
            beam((x0, level, z0), (x1, level, z1), w * 0.8, colour, mesh)
    for i in range(4):
        (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % 4]
        beam((x0, 0.02, z0), (x1, 0.7, z1), w * 0.6, STEEL, mesh)
    return mesh


def beacon():
    """A small double cone, point up and point down, for the light on a roof."""
    mesh = new_mesh()
    sides = 8
    ring = [(0.5 * math.cos(2 * math.pi * i / sides), 0.0, 0.5 * math.sin(2 * math.pi * i / sides))
            for i in range(sides)]
    for tip in ((0, 0.9, 0), (0, -0.6, 0)):
        for i in range(sides):
            a, b = np.array(ring[i]), np.array(ring[(i + 1) % sides])
            t = np.array(tip, float)
            tri = (a, t, b) if tip[1] > 0 else (a, b, t)
            normal = np.cross(tri[1] - tri[0], tri[2] - tri[0])
            normal /= np.linalg.norm(normal) or 1
            base = len(mesh["Vertices"])
            for corner in tri:
                mesh["Vertices"].append(corner)
                mesh["Normals"].append(normal)
                mesh["Colors"].append("#ffffff")
            mesh["Triangles"] += [base, base + 1, base + 2]
    return mesh


def ring(inner=0.42, outer=0.5, sides=48):
    """A flat band round the origin on the ground, facing up, one unit across."""
    mesh = new_mesh()
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
        corners = [(inner * math.cos(a0), 0, inner * math.sin(a0)), (outer * math.cos(a0), 0, outer * math.sin(a0)),
                   (outer * math.cos(a1), 0, outer * math.sin(a1)), (inner * math.cos(a1), 0, inner * math.sin(a1))]
        base = len(mesh["Vertices"])
        for corner in corners:
            mesh["Vertices"].append(np.array(corner))
            mesh["Normals"].append(np.array([0, 1, 0]))
            mesh["Colors"].append("#ffffff")
        mesh["Triangles"] += [base, base + 2, base + 1, base, base + 3, base + 2]
    return mesh


def mesh_document(name, mesh):
    vectors = lambda values: "[" + ", ".join("[" + ", ".join(f"{x:.3f}" for x in v) + "]" for v in values) + "]"
    colours = "[" + ", ".join(f'"{c}"' for c in mesh["Colors"]) + "]"
    return (f"asset: {name}\ntype: Mesh\nName: {name}\nVertices: {vectors(mesh['Vertices'])}\n"
            f"Normals: {vectors(mesh['Normals'])}\nColors: {colours}\n"
            f"Triangles: [{', '.join(map(str, mesh['Triangles']))}]\n")


MATERIALS = """asset: mat_build_scaffold
type: Material
ShaderName: Brask/Lit
Floats: {_Shininess: 4}
---
asset: mat_build_spark
type: Material
ShaderName: Brask/Additive
Colors: {_Color: "#ffd27a"}
---
asset: mat_build_beacon_on
type: Material
ShaderName: Brask/Unlit
Colors: {_Color: "#7ae8ff"}
---
asset: mat_build_lamp
type: Material
ShaderName: Brask/Unlit
Colors: {_Color: "#ffb03a"}
---
asset: mat_build_move_lift
type: Material
ShaderName: Brask/Additive
Colors: {_Color: "#5ad8ff"}
---
asset: mat_build_move_fit
type: Material
ShaderName: Brask/Additive
Colors: {_Color: "#5aff8a"}
---
asset: mat_build_move_blocked
type: Material
ShaderName: Brask/Additive
Colors: {_Color: "#ff4a3a"}
"""

# The parts of the building template's "State" object that each clip turns on; the rest it turns off.
PARTS = ["Scaffold", "Sparks", "WorkLamp", "Beacon", "IdleLamp", "MoveRing", "FitRing", "BlockRing"]
CLIPS = {
    # A new building rises out of its cage.
    "Construction": (["Scaffold", "Sparks", "WorkLamp"], True),
    "Upgrading": (["Scaffold", "Sparks", "WorkLamp"], True),
    "Active": (["Beacon"], True),
    "Inactive": (["IdleLamp"], True),
    # Move mode: the moved building, and the others as places it may or may not take.
    "Moving": (["MoveRing"], True),
    "PlacementValid": (["FitRing"], True),
    "PlacementInvalid": (["BlockRing"], False),
}
MOVE_STATES = ("Moving", "PlacementValid", "PlacementInvalid")


def clip_document(state, on, loops):
    tracks = [f"  - {{Path: State/{part}, Field: Active, Keys: [{{Time: 0, Value: {'true' if part in on else 'false'}}}]}}"
              for part in PARTS]
    if "WorkLamp" in on:
        # The work lamp blinks twice a second.
        tracks.append("  - {Path: State/WorkLamp, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [1, 1, 1]}, "
                      "{Time: 0.25, Value: [0.2, 0.2, 0.2]}, {Time: 0.5, Value: [1, 1, 1]}]}")
    if "IdleLamp" in on:
        # The idle lamp blinks slowly, lit for 1.2 seconds of every two. It only switches, so the frames between its
        # blinks change nothing and a still base is not drawn again for them.
        tracks.append("  - {Path: State/IdleLamp/Light, Field: Active, Keys: [{Time: 0, Value: true}, "
                      "{Time: 1.2, Value: false}, {Time: 2.0, Value: false}]}")
    if "Beacon" in on:
        # The beacon swells and settles, and turns slowly.
        tracks.append("  - {Path: State/Beacon, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [1, 1, 1]}, "
                      "{Time: 0.8, Value: [1.35, 1.35, 1.35], Ease: InOutSine}, {Time: 1.6, Value: [1, 1, 1], Ease: InOutSine}]}")
        tracks.append("  - {Path: State/Beacon, Component: Transform, Field: LocalEulerAngles, Keys: [{Time: 0, Value: [0, 0, 0]}, "
                      "{Time: 1.6, Value: [0, 90, 0]}]}")
    if state == "Moving":
        # Lifted off its slot, the building bobs over its ring, which breathes.
        tracks.append("  - {Path: Model, Component: Transform, Field: LocalPosition, Keys: [{Time: 0, Value: [0, 1.6, 0]}, "
                      "{Time: 0.7, Value: [0, 2.4, 0], Ease: InOutSine}, {Time: 1.4, Value: [0, 1.6, 0], Ease: InOutSine}]}")
        tracks.append("  - {Path: State/MoveRing, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [15, 1, 15]}, "
                      "{Time: 0.7, Value: [16.5, 1, 16.5], Ease: InOutSine}, {Time: 1.4, Value: [15, 1, 15], Ease: InOutSine}]}")
    else:
        tracks.append("  - {Path: Model, Component: Transform, Field: LocalPosition, Keys: [{Time: 0, Value: [0, 0, 0]}]}")
    if state == "PlacementValid":
        # A place the moved building may take beckons.
        tracks.append("  - {Path: State/FitRing, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [14, 1, 14]}, "
                      "{Time: 0.5, Value: [16, 1, 16], Ease: OutSine}, {Time: 1.0, Value: [14, 1, 14], Ease: InSine}]}")
    if state == "Construction":
        tracks.append("  - {Path: Model, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [1, 0.55, 1]}]}")
    elif state not in MOVE_STATES:
        # Out of the cage, the building settles to its full height. Move mode leaves the height as the work has it.
        tracks.append("  - {Path: Model, Component: Transform, Field: LocalScale, Keys: [{Time: 0, Value: [1, 1, 1]}]}")
    return (f"asset: building_state_{state.lower()}\ntype: AnimationClip\nName: building_state_{state.lower()}\n"
            f"Loop: {'true' if loops else 'false'}\nTracks:\n" + "\n".join(tracks) + "\n")


def graph_document():
    states = "\n".join(f"  - {{Name: {state}, Clip: building_state_{state.lower()}}}" for state in CLIPS)
    transitions = "\n".join(f"  - {{To: {state}, Conditions: [{{Parameter: {state}}}]}}" for state in CLIPS)
    triggers = "\n".join(f"  - {{Name: {state}, Type: Trigger}}" for state in CLIPS)
    return ("asset: building_state_graph\ntype: AnimationGraph\nName: building_state_graph\nParameters:\n" + triggers +
            "\n  - {Name: b_isActive, Type: Bool}\n"
            # Until the view first tells its state, a building stands as at work.
            "States:\n  - {Name: Start, Clip: building_state_active}\n" + states + "\nAnyStateTransitions:\n" +
            transitions + "\n")


def main(bundle):
    bundle = Path(bundle)
    documents = ["# Made by tools/art/building_state_art.py: what a building shows of its state, and the graph that "
                 "shows it.\n" + mesh_document("mesh_build_scaffold", scaffold()),
                 mesh_document("mesh_build_beacon", beacon()), mesh_document("mesh_build_ring", ring()),
                 MATERIALS.strip() + "\n", graph_document()]
    documents += [clip_document(state, on, loops) for state, (on, loops) in CLIPS.items()]
    (bundle / "building_states.yaml").write_text("---\n".join(documents))
    print(f"{len(CLIPS)} building states in {bundle}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/base")
