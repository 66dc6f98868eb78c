"""Generates the table accessors, data components, message parsers and template loaders from src/schema.

Run as `python3 -m codegen OUTPUT` from tools/. A file whose text is unchanged keeps its time stamp, so a change to the
schema rebuilds only what it touches.
"""

import argparse
import subprocess
import tempfile
from pathlib import Path

from . import components, cpp, message_parsers, schema, template_loaders

GENERATORS = [components, message_parsers, template_loaders]
FLATC = ["flatc", "--cpp", "--scoped-enums", "--cpp-std", "c++17", "--keep-prefix", "--include-prefix", "schema/"]


def table_accessors() -> dict[str, str]:
    files = {}
    with tempfile.TemporaryDirectory() as folder:
        for path in schema.SCHEMA_DIR.rglob("*.fbs"):
            subprocess.run([*FLATC, "-I", schema.SCHEMA_DIR, "-o", folder, path], check=True)
            written = Path(folder) / f"{path.stem}_generated.h"
            files[f"schema/{cpp.stem(path)}_generated.h"] = written.read_text() if written.exists() else ""
    return files


def write_if_changed(path: Path, text: str) -> None:
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def main() -> None:
    parser = argparse.ArgumentParser(prog="codegen", description=__doc__)
    parser.add_argument("output", type=Path, help="the folder to write into")
    parser.add_argument("--list", action="store_true", help="print the paths of the files instead of writing them")
    arguments = parser.parse_args()

    files = table_accessors()
    tables = schema.load()
    for generator in GENERATORS:
        files |= generator.generate(tables)
    for name, text in sorted(files.items()):
        if arguments.list:
            print(arguments.output / name)
        else:
            write_if_changed(arguments.output / name, text)


main()
