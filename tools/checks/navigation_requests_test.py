#!/usr/bin/env python3
"""The reachability check fails on a planted request that no graph takes, or none while its screen is up, and on a
planted link through no state."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().with_name("navigation_requests.py")
PLANTED = {
    'navigation->HandleNavigationRequest("open_nothing_at_all");': 'requests the transition "open_nothing_at_all"',
    'state->DoTransition(String("enter_nowhere"));': 'requests the transition "enter_nowhere"',
    'return "goto://base/DefaultBase/NoSuchState/buildingType=Cantina";': 'walks through "NoSuchState"',
}
# A state's own request of a transition that only a graph which cannot be active then has: the base's, from the
# galaxy map.
PLANTED_IN_STATE = 'requests the transition "enter_selected_building", which no graph has while it is active in'
# A screen's request of a transition that only another screen of its graph has: the coalition's applications, from
# the friends list.
PLANTED_IN_PROVIDER = ('FriendsDataProvider requests the transition "open_coaltion_applications_menu", which no graph '
                       'has while it is up in')
# A button of a panel that leads to a screen which its state cannot reach: the friends list's, to the coalition's
# applications.
PLANTED_PANEL = """scene: FriendsMenu
objects:
  - name: Planted
    ButtonControl: {Result: Navigation, TransitionName: open_coaltion_applications_menu}
"""
PLANTED_IN_PANEL = 'a button of FriendsMenu requests the transition "open_coaltion_applications_menu"'


def run(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], capture_output=True, text=True)


def main():
    faults = []
    plain = run()
    if plain.returncode != 0:
        faults.append(f"the check fails on the sources as they are:\n{plain.stdout}")
    cases = [(f"void Planted() {{\n    {line}\n}}\n", expected) for line, expected in PLANTED.items()]
    cases.append(('void GalaxyMapActiveDefaultNavState::OnEnter() {\n    DoTransition("enter_selected_building");\n}\n',
                  PLANTED_IN_STATE))
    cases.append(('void FriendsDataProvider::Planted() {\n'
                  '    navigation->HandleNavigationRequest("open_coaltion_applications_menu");\n}\n',
                  PLANTED_IN_PROVIDER))
    for source, expected in cases:
        with tempfile.TemporaryDirectory() as folder:
            planted = Path(folder) / "planted.cpp"
            planted.write_text(source, encoding="utf-8")
            result = run("--extra-source", str(planted))
        if result.returncode == 0 or f"planted.cpp:2: " not in result.stdout or expected not in result.stdout:
            faults.append(f"a planted {source!r} is not found:\n{result.stdout}")
    with tempfile.TemporaryDirectory() as folder:
        planted = Path(folder) / "planted.yaml"
        planted.write_text(PLANTED_PANEL, encoding="utf-8")
        result = run("--extra-content", str(planted))
    if result.returncode == 0 or PLANTED_IN_PANEL not in result.stdout:
        faults.append(f"a planted button of a panel is not found:\n{result.stdout}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} planted faults went unseen" if faults else f"All {len(cases) + 1} planted faults are found.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
