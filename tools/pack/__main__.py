"""Packs a content folder into what the client and the dev server read. content/README.md describes both ends."""

import argparse
import json
import subprocess
import sys
from pathlib import Path

from packer import Packer


def main() -> int:
    parser = argparse.ArgumentParser(prog="pack", description=__doc__)
    parser.add_argument("content", type=Path, help="the content folder")
    parser.add_argument("-o", "--output", required=True, type=Path, help="gets the folders client, server and cache")
    parser.add_argument("--templates", action="append", default=[], type=Path, help="another folder of templates")
    parser.add_argument("--development", action="store_true",
                        help="also pack development/, the screens of development builds, with the built-in resources")
    types = parser.add_mutually_exclusive_group(required=True)
    types.add_argument("--types", type=Path, help="the type registry as JSON")
    types.add_argument("--types-from", type=Path, metavar="PROGRAM", help="a program that prints it (brask-types)")
    arguments = parser.parse_args()
    if not arguments.content.is_dir():
        parser.error(f"there is no folder {arguments.content}")

    schema = arguments.types.read_bytes() if arguments.types else subprocess.check_output([arguments.types_from])
    packer = Packer(arguments.content, arguments.output, json.loads(schema), arguments.templates,
                    development=arguments.development)
    if packer.run():
        return 0
    print(*packer.problems.lines, sep="\n", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
