#!/usr/bin/env python3
"""Fails on code that picks what to do by comparing an action's name.

A widget's action reaches its handler by one road: a data provider or a model declares each name it takes once, with
`HandleAction("Name", handler)`, and the framework looks the raised name up in that table; a UI action's listener is
added under its name in the UI action registry. A handler that compares the name again (`actionName == "Upgrade"`,
`action.Name != GOTO_ACTION`) hides a second road that a reader must find by running the code, and lets one name reach
two handlers that disagree.

A comparison is counted when one side is a name that stands for an action (`actionName`, `action`, `action.Name`, a
constant such as `RUSH_ACTION` or `RetreatAction`) and the other a text or another name; a comparison with `nullptr`,
a number or `true` is not one of names. What may stay so for a reason of its own is listed in ALLOWED, by file, with
that reason. `--extra-source FILE` scans one more source file, as a test does that plants a fault.
"""
import argparse
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# A name that stands for an action, optionally with a member access before it and `.Name` after it. An enumerator
# such as `ButtonResult::DataAction` names a kind of result, not an action, so a name in that spelling counts only
# when no `::` comes before it.
ACTION = (r"(?:(?:[A-Za-z_]\w*::)*[A-Z][A-Z0-9_]*_ACTION\b"
          r"|(?<!::)(?:\b[A-Za-z_]\w*\s*(?:\.|->)\s*)*"
          r"(?<!::)\b(?:actionName|ActionName|action|[A-Za-z]*[a-z]Action)\b(?:\s*(?:\.|->)\s*Name\b)?)")
# What an action's name may be compared with: a text, or a name that is not a constant of another kind.
OTHER = r"(?:\"[^\"\n]*\"|(?!nullptr\b|true\b|false\b|NULL\b)[A-Za-z_][\w:]*\b(?!\s*[(<]))"
COMPARISONS = [
    re.compile(r"(?<![\w.>:])" + ACTION + r"\s*(?:==|!=)\s*" + OTHER),
    re.compile(OTHER + r"\s*(?:==|!=)\s*" + ACTION + r"(?!\s*[(<\w:])"),
]
MAY_NAME_ACTION = re.compile(r"action", re.I)
ALLOWED = {
    "src/foundation/binding/ui_data_provider.cpp":
        "the table of `HandleAction` itself, where a raised name is looked up among those declared",
    "src/first_session/script/ftue_trigger_helpers.cpp":
        "the first session's script switches an action on or off by the name its step gives; it handles no action",
}


def sources(extra):
    files = sorted(path for path in (ROOT / "src").rglob("*") if path.suffix in {".h", ".cpp"})
    return files + [Path(path).resolve() for path in extra]


def name_of(path):
    try:
        return path.relative_to(ROOT).as_posix()
    except ValueError:
        return str(path)


def faults_in(path):
    text = path.read_text(encoding="utf-8")
    # Comments are blanked, not removed, so that lines keep their numbers.
    code = COMMENT.sub(lambda match: re.sub(r"[^\n]", " ", match.group()), text)
    found = set()
    # Line by line, and only the lines that may hold one, since the patterns are slow over whole files.
    for number, line in enumerate(code.split("\n"), start=1):
        if ("==" not in line and "!=" not in line) or not MAY_NAME_ACTION.search(line):
            continue
        for pattern in COMPARISONS:
            found.update((number, " ".join(match.group().split())) for match in pattern.finditer(line))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extra-source", action="append", default=[])
    arguments = parser.parse_args()
    faults = []
    seen_allowed = set()
    for path in sources(arguments.extra_source):
        name = name_of(path)
        found = faults_in(path)
        if name in ALLOWED:
            seen_allowed.add(name)
            continue
        faults += [f"{name}:{line}: compares an action's name: {text}" for line, text in found]
    for name in sorted(set(ALLOWED) - seen_allowed):
        faults.append(f"{name}: is listed in ALLOWED but is not there")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} comparisons of action names: declare each action with HandleAction instead")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
