#!/usr/bin/env python3
"""Fails on a definition that screens show with an icon but that has none, on an image name in the definitions that
no asset provides, and on an image that nothing uses.

The kinds below are the ones the resource bar, the store, rewards, mail, the build menu, training, research, crafting,
the fleet and commander screens, the offers and the operations show with a picture; each needs a Default image in its display block (an avatar's
image set stands on its own). Image names are the values of every image set in the definitions and the "icon" of
skill and research nodes and prize tiers, and the "image" of what an offer gives. An image is a loose .svg, .png or .jpg file of content, or an `image:`
document; one is used when its name stands in some content or source file besides its own, or in its own file
beyond the document that provides it.
"""
import re
import sys
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
NEEDS_ICON = {
    "ItemDefinition", "BuildingDefinition", "BuffDefinition", "SkillTreeDefinition", "UnitClassDefinition",
    "StoreItemDefinition", "MaterialSubClassDefinition", "UnitModificationSubClassDefinition",
    "PlayerAvatarDefinition", "AvatarDefinition", "FactionConfiguration", "OfferDefinition",
    "OperationDefinition",
}
IMAGE_FILES = {".svg", ".png", ".jpg"}
NAME = re.compile(r"[A-Za-z0-9_]+")


def image_assets():
    """Image name -> the file that provides it."""
    images = {path.stem: path for path in CONTENT.rglob("*") if path.suffix in IMAGE_FILES}
    for path in CONTENT.rglob("*.yaml"):
        for match in re.finditer(r"^image: *([A-Za-z0-9_]+)", path.read_text(encoding="utf-8"), re.M):
            images[match.group(1)] = path
    return images


def image_names(value, where, found):
    """Every image name below a definition, as (name, where)."""
    if isinstance(value, dict):
        for key, item in value.items():
            key = str(key)
            if (key == "image_set" or key.endswith("_image_set") or key == "border_images") and isinstance(item, dict):
                found += [(name, f"{where}.{key}") for name in (item.get("images") or {}).values()]
            elif key == "icon" and isinstance(item, str):
                found.append((item, f"{where}.icon"))
            elif key == "offer_reward_display" and isinstance(item, dict):
                found.append((item.get("image") or "", f"{where}.{key}.image"))
            else:
                image_names(item, f"{where}.{key}", found)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            image_names(item, f"{where}[{index}]", found)
    return found


def default_image(kind, definition):
    image_set = definition.get("image_set") if kind == "AvatarDefinition" else \
        (definition.get("ui_display_fields") or {}).get("image_set")
    return ((image_set or {}).get("images") or {}).get("Default")


def check_definitions(images, problems):
    used = set()
    for path in sorted((CONTENT / "definitions").rglob("*.yaml")):
        place = path.relative_to(ROOT)
        for document in yaml.safe_load_all(path.read_text(encoding="utf-8")):
            for kind, definitions in (document or {}).items():
                for name, definition in (definitions or {}).items() if isinstance(definitions, dict) else ():
                    if not isinstance(definition, dict):
                        continue
                    if kind in NEEDS_ICON and not default_image(kind, definition):
                        problems.append(f"{place}: {kind} {name} has no Default image")
                    for image, where in image_names(definition, name, []):
                        used.add(image)
                        if image not in images:
                            problems.append(f'{place}: {kind} {where} names the image "{image}", which no asset has')
                    for node, each in (definition.get("nodes") or {}).items() if kind == "SkillTreeDefinition" else ():
                        if not (each or {}).get("icon"):
                            problems.append(f"{place}: {kind} {name}.nodes.{node} has no icon")
    return used


def named_beside_itself(name, path):
    """Whether the YAML file that provides an image also names it elsewhere, as a material of its own does."""
    if path.suffix != ".yaml":
        return False
    own = re.compile(rf"^(image: *{name}|file: .*\b{name}\.\w+) *$", re.M)
    return name in NAME.findall(own.sub("", path.read_text(encoding="utf-8")))


def check_use(images, used, problems):
    """An image no content or code names is dead weight in a bundle."""
    words = {}
    for path in [*CONTENT.rglob("*.yaml"), *(ROOT / "src").rglob("*.cpp"), *(ROOT / "src").rglob("*.h")]:
        for word in set(NAME.findall(path.read_text(encoding="utf-8"))):
            words.setdefault(word, set()).add(path)
    for name, path in sorted(images.items()):
        if name in used or (words.get(name, set()) - {path}) or named_beside_itself(name, path):
            continue
        problems.append(f"{path.relative_to(ROOT)}: the image \"{name}\" is used nowhere")


def main():
    images = image_assets()
    problems = []
    used = check_definitions(images, problems)
    check_use(images, used, problems)
    for line in problems:
        print(line)
    print(f"{len(problems)} problems with icons" if problems else f"All {len(images)} images are named and used.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
