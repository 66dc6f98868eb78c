#!/usr/bin/env python3
"""Fails on a button control in content that raises nothing when pressed.

The shared button templates give every button a control, for its click; a button that its popup's code or a click
event drives instead must say `ButtonControl: false`. A control left without an action would still click, and would
make its button pressable whatever the content or the popup set.
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "pack"))

from source import read_documents  # noqa: E402
from templates import Templates  # noqa: E402

NAMED_ACTIONS = {None, "Action", "DataAction", "ActionWithKey"}


def idle_controls(value, path, where):
    """The paths of the objects under `value` whose button control raises nothing."""
    if isinstance(value, list):
        for item in value:
            yield from idle_controls(item, path, where)
        return
    if not isinstance(value, dict):
        return
    here = f"{path}/{value.get('name', '?')}"
    control = value.get("ButtonControl")
    if isinstance(control, dict):
        result = control.get("Result")
        if (result in NAMED_ACTIONS and not control.get("ActionName")) or (
            result == "Navigation" and not control.get("TransitionName") and not control.get("IsBacktrackTransition")
        ):
            yield f"{where}: {here.lstrip('/')} has a button control that raises nothing"
    for key in ("children", "objects"):
        yield from idle_controls(value.get(key) or [], here, where)


def main():
    templates = Templates()
    for path in sorted((ROOT / "content" / "templates").glob("*.yaml")):
        templates.read_file(path)
    found = []
    for path in sorted((ROOT / "content").rglob("*.yaml")):
        parts = path.relative_to(ROOT / "content").parts
        if parts[0] in {"templates", "sounds", "definitions", "texts"}:
            continue
        for document in read_documents(path):
            for expanded in templates.expand(document):
                found.extend(idle_controls(expanded, "", path.relative_to(ROOT)))
    for line in dict.fromkeys(found):
        print(line)
    print(f"{len(found)} button controls raise nothing" if found else "Every button control raises something.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
