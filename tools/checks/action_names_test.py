#!/usr/bin/env python3
"""The check of action names fails on a planted comparison of an action's name, in each spelling that handlers used,
and lets comparisons of other things pass."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().with_name("action_names.py")
PLANTED = [
    'if (actionName == "Upgrade") return true;',
    'if (action.Name != SectorModel::GOTO_ACTION) return ActionResult::PassOn;',
    'const bool rush = RUSH_ACTION == actionName;',
    'if (actionName != RetreatAction) return false;',
]
# Comparisons that are not of action names: a kind of result, a missing action, a number.
INNOCENT = [
    'if (Result == ButtonResult::DataAction) Raise();',
    'return action != nullptr;',
    'if (action == 9) throw InvalidOperationError("No action was picked");',
    'if (context->Context() == ActionContextValue::Spinning) Update();',
]


def run(source):
    with tempfile.TemporaryDirectory() as folder:
        planted = Path(folder) / "planted.cpp"
        planted.write_text(f"void Planted() {{\n    {source}\n}}\n", encoding="utf-8")
        return subprocess.run([sys.executable, CHECK, "--extra-source", str(planted)], capture_output=True, text=True)


def main():
    faults = []
    plain = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
    if plain.returncode != 0:
        faults.append(f"the check fails on the sources as they are:\n{plain.stdout}")
    for source in PLANTED:
        result = run(source)
        if result.returncode == 0 or "planted.cpp:2: compares an action's name" not in result.stdout:
            faults.append(f"a planted {source!r} is not found:\n{result.stdout}")
    for source in INNOCENT:
        result = run(source)
        if "planted.cpp" in result.stdout:
            faults.append(f"{source!r} is taken for a comparison of action names:\n{result.stdout}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} faults of the check" if faults else f"All {len(PLANTED)} planted comparisons are found.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
