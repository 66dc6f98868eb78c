"""Writing the packer's output: reproducible archives, a cache for slow steps, and a folder that is kept in step."""

from __future__ import annotations

import hashlib
import io
import os
import threading
import zipfile
from collections.abc import Callable, Iterable
from pathlib import Path

_ALREADY_COMPRESSED = (".png", ".jpg", ".ogg")


def md5(data: bytes) -> str:
    return hashlib.md5(data).hexdigest()


def hashed_name(stem: str, data: bytes, extension: str) -> str:
    """A file name that changes with the content, so that no client mistakes an old download for it."""
    return f"{stem}_{md5(data)[:12]}{extension}"


def make_zip(entries: dict[str, bytes]) -> bytes:
    """The same entries always give the same bytes."""
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w") as archive:
        for name, data in entries.items():
            method = zipfile.ZIP_STORED if name.endswith(_ALREADY_COMPRESSED) else zipfile.ZIP_DEFLATED
            archive.writestr(zipfile.ZipInfo(name), data, method)
    return file.getvalue()


def write_folder(folder: Path, files: dict[str, bytes]) -> None:
    """Makes `folder` hold exactly `files`, leaving alone those that did not change."""
    for name, data in files.items():
        if not (folder / name).is_file() or (folder / name).read_bytes() != data:
            _write(folder / name, data)
    _remove_all_but(folder, {folder / name for name in files})


class Cache:
    """Keeps the results of slow steps between runs. A change to the packer itself voids them."""

    def __init__(self, folder: Path):
        self._folder = folder
        self._used: set[Path] = set()
        self._version = b"".join(path.read_bytes() for path in sorted(Path(__file__).parent.glob("*.py")))

    def get(self, inputs: Iterable[bytes], make: Callable[[], bytes]) -> bytes:
        path = self._folder / md5("".join(map(md5, [self._version, *inputs])).encode())
        self._used.add(path)
        if not path.is_file():
            _write(path, make())
        return path.read_bytes()

    def remove_unused(self) -> None:
        _remove_all_but(self._folder, self._used)


def _write(path: Path, data: bytes) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(f"{path.name}.{os.getpid()}.{threading.get_ident()}")
    temporary.write_bytes(data)
    temporary.replace(path)


def _remove_all_but(folder: Path, kept: set[Path]) -> None:
    for path in list(folder.rglob("*")):
        if path.is_file() and path not in kept:
            path.unlink()
