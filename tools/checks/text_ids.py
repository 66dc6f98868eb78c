#!/usr/bin/env python3
"""Fails on a text id in the code that the English texts of content lack.

A literal "txt_..." in src/ is a text id that some screen shows. A literal that ends in "_" is the start of ids that
are built at run time, and is left aside; so are literals that hold anything but an id.
"""
import re
import sys
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parents[2]
LITERAL = re.compile(r'"(txt_[A-Za-z0-9_]*[A-Za-z0-9])"')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def known_ids():
    ids = set()
    for path in sorted((ROOT / "content" / "texts" / "en-US").glob("*.yaml")):
        ids.update((yaml.safe_load(path.read_text(encoding="utf-8")) or {}).keys())
    return ids


def main():
    known = known_ids()
    missing = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        text = COMMENT.sub(lambda comment: "\n" * comment.group(0).count("\n"), path.read_text(encoding="utf-8"))
        for number, line in enumerate(text.splitlines(), 1):
            for match in LITERAL.finditer(line):
                if match.group(1) not in known:
                    missing.append(f"{path.relative_to(ROOT)}:{number}: \"{match.group(1)}\" has no English text")
    for line in missing:
        print(line)
    print(f"{len(missing)} text ids in the code have no text" if missing else "Every text id in the code has a text.")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
