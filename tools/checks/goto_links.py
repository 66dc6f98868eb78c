#!/usr/bin/env python3
"""Fails on a go-to link to a menu over any screen that some open menu cannot follow.

A link "goto://global/transition=NAME" is followed from whatever state the menus over any screen are in: the idle
"Closed" or any open menu. The name is looked up on the machines that enclose that state, not on the state itself, so a
name that only the idle state knows leaves a link that works from nowhere. Every name that the code builds such a link with must be
known to every state of that machine.
"""
import re
import sys
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parents[2]
GRAPH = ROOT / "content" / "bundles" / "ui_root" / "ui_root.yaml"
MACHINE = "Globally Accessible Menus"
# A "//" after ":" is a link's, not a comment's.
COMMENT = re.compile(r"(?<!:)//[^\n]*|/\*.*?\*/", re.S)
# The ways the code spells such a link: the helper, the literal, and a literal formatted with the name.
LINKS = [
    re.compile(r'GetGlobalTransitionLink\(\s*"([A-Za-z0-9_]+)"'),
    re.compile(r'goto://global/transition=([A-Za-z0-9_]+)'),
    re.compile(r'"goto://global/transition=\{0\}[^"]*",\s*"([A-Za-z0-9_]+)"'),
]


def linked_names():
    names = {}
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        text = COMMENT.sub(lambda comment: "\n" * comment.group(0).count("\n"), path.read_text(encoding="utf-8"))
        for pattern in LINKS:
            for match in pattern.finditer(text):
                number = text.count("\n", 0, match.start()) + 1
                names.setdefault(match.group(1), f"{path.relative_to(ROOT)}:{number}")
    return names


def find(objects, name):
    for obj in objects or []:
        if obj.get("name") == name:
            return obj
        found = find(obj.get("children"), name)
        if found:
            return found
    return None


def transitions(obj):
    names = set()
    for component in ("StatelyState", "StatelyStateMachine"):
        for transition in (obj.get(component) or {}).get("Transitions") or []:
            names.add(transition.get("TransitionName"))
    return names


def states(obj, inherited, path):
    """Each state under `obj` with the names a link can follow from it: those of the machines around it."""
    for child in obj.get("children") or []:
        yield f"{path}>{child['name']}", inherited
        yield from states(child, inherited | transitions(child), f"{path}>{child['name']}")


def main():
    documents = [document for document in yaml.safe_load_all(GRAPH.read_text(encoding="utf-8")) if document]
    machine = next((found for document in documents if (found := find(document.get("objects"), MACHINE))), None)
    if machine is None:
        print(f"{GRAPH.relative_to(ROOT)} has no state machine \"{MACHINE}\"")
        return 1
    names = linked_names()
    faults = []
    for state, known in states(machine, transitions(machine), MACHINE):
        for name, where in sorted(names.items()):
            if name not in known:
                faults.append(f"{where}: a link follows \"{name}\", which \"{state}\" does not know")
    for line in faults:
        print(line)
    print(f"{len(faults)} go-to links cannot be followed from some menu" if faults
          else f"Every go-to link ({len(names)} names) can be followed from every menu.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
