"""Builds everything in a content folder, and lays it out for the client and for the content server."""

from __future__ import annotations

import graphlib
import json
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from assets import Asset, Bundle, read_bundle
from documents import DocumentBuilder
from images import build_image
from output import Cache, hashed_name, make_zip, md5, write_folder
from sounds import build_bank
from source import ContentError, Problems, as_list, as_mapping, as_text, read_documents, unknown
from templates import Templates
from texts import read_texts

_PLATFORM = "Android"
_DATA_LOCATION = "Data/"
_PACKAGE_SETTINGS = "package.yaml"
_TOOLS = Path(__file__).resolve().parents[1]


class Packer:
    """One run over a content folder. Nothing is written to the output unless all of it is sound."""

    def __init__(self, content: Path, output: Path, types: dict, template_folders: list[Path],
                 development: bool = False):
        self.problems = Problems()
        self._development = development
        self._content = content
        self._output = output
        self._types = types
        self._template_folders = [*template_folders, content / "templates"]
        self._cache = Cache(output / "cache")
        self._templates = Templates()
        self._text_ids: set[str] = set()
        self._assets: dict[str, Asset] = {}
        self._client: dict[str, bytes] = {}
        self._server: dict[str, bytes] = {}

    def run(self) -> bool:
        built_in, *bundles = self._read_bundles()
        self._build_assets()
        self._client["resources.zip"] = _archive(built_in)
        self._client |= {f"packaged/{name}": data for name, data in _read_files(self._content / "packaged").items()}
        self._add_asset_manifest(bundles)
        with self.problems:
            self._add_definition_packages()
        if self.problems.lines:
            return False
        write_folder(self._output / "client", self._client)
        write_folder(self._output / "server", self._server)
        self._cache.remove_unused()
        return True

    # Bundles

    def _read_bundles(self) -> list[Bundle]:
        for path in (path for folder in self._template_folders for path in sorted(folder.rglob("*.yaml"))):
            with self.problems:
                self._templates.read_file(path)

        built_in = Bundle("resources", is_built_in=True)
        bundles = [read_bundle(built_in, self._content / "resources", self._templates, self.problems)]
        if self._development and (self._content / "development").is_dir():
            read_bundle(built_in, self._content / "development", self._templates, self.problems)
        for folder in _folders(self._content / "bundles"):
            bundles.append(read_bundle(Bundle(folder.name), folder, self._templates, self.problems))
        self._text_ids, text_bundles = read_texts(self._content / "texts", built_in, self.problems)
        bundles += text_bundles

        for asset in (asset for bundle in bundles for asset in bundle.assets):
            with self.problems:
                if (first := self._assets.setdefault(asset.name, asset)) is not asset:
                    raise ContentError(asset.name, f'"{asset.name}" is already defined at {first.name.place}')
        return bundles

    def _build_assets(self) -> None:
        images = [asset for asset in self._assets.values() if asset.kind == "Image"]
        with ThreadPoolExecutor() as pool:
            list(pool.map(self._build, images))
        for asset in self._assets.values():
            if asset.kind != "Image":
                self._build(asset)
        with self.problems:
            self._check_for_circles()

    def _build(self, asset: Asset) -> None:
        with self.problems:
            if asset.kind == "Image":
                build_image(asset, self._cache)
            elif asset.kind == "Text":
                _build_text(asset)
            elif asset.kind == "Model":
                _build_model(asset)
            else:
                DocumentBuilder(asset, self._types, self._assets, self._text_ids, self.problems).build()
            if asset.placeholder:
                listed = {name for name, each in self._assets.items() if not each.bundle.is_built_in}
                if asset.placeholder not in listed:
                    raise unknown(asset.placeholder, "bundled asset", listed)

    def _check_for_circles(self) -> None:
        try:
            graphlib.TopologicalSorter({asset: asset.references for asset in self._assets.values()}).prepare()
        except graphlib.CycleError as error:
            circle = error.args[1]
            names = " -> ".join(asset.name for asset in reversed(circle))
            raise ContentError(circle[0].name, f"assets refer to each other in a circle: {names}") from None

    def _add_asset_manifest(self, bundles: list[Bundle]) -> None:
        banks = {}
        for folder in _folders(self._content / "sounds"):
            with self.problems:
                banks[f"{folder.name}.bnk"] = build_bank(folder, self._templates, self._cache, self.problems)
        manifest = {
            "AssetBundles": [self._add_bundle(bundle) for bundle in bundles],
            "AssetListings": [_listing(asset) for bundle in bundles for asset in bundle.assets],
            "AudioAssetListings": self._add_loose_files("Audio", banks),
            "VideoAssetListings": self._add_loose_files("video", _read_files(self._content / "video")),
        }
        commit = md5(_json(manifest))
        data = _json(manifest | {"CommitHash": commit})
        name = hashed_name("manifest", data, ".json")
        self._server[f"{_PLATFORM}/{name}"] = data
        self._server["asset_manifest.json"] = _json({"AssetManifest": name, "Message": "", "Commit": commit})

    def _add_bundle(self, bundle: Bundle) -> dict:
        data = _archive(bundle)
        name = hashed_name(bundle.name, data, ".bundle")
        self._server[f"{_PLATFORM}/{name}"] = data
        variant = {"Name": name, "Size": len(data), "Hash": md5(data), "Crc": zlib.crc32(data)}
        variant |= {"Specifiers": [], "Dependencies": bundle.dependencies()}
        return {"Name": bundle.name, "Variants": [variant], "MetaData": {"Tags": bundle.tags}}

    def _add_loose_files(self, folder: str, files: dict[str, bytes]) -> list[dict]:
        self._server |= {f"{_PLATFORM}/{folder}/{name}": data for name, data in files.items()}
        return [{"AssetName": name, "Hash": md5(data), "Size": len(data)} for name, data in files.items()]

    # Definitions

    def _add_definition_packages(self) -> None:
        root = self._content / "definitions"
        packages, earlier = [], []
        for folder in [root, *_folders(root)]:
            sources = sorted(path for path in folder.glob("*.yaml") if path.name != _PACKAGE_SETTINGS)
            if not sources:
                continue
            data = self._pack_definitions(sources, earlier)
            earlier = earlier + sources
            file_name = hashed_name(folder.name, data, ".zip")
            self._server[_DATA_LOCATION + file_name] = data
            package = {"Name": folder.name, "LoadOrder": len(packages), "FileName": file_name, "Checksum": md5(data)}
            packages.append(package | {"Size": len(data), "Commit": md5(data)[:12], "Tags": _package_tags(folder)})
        answer = {"Hash": md5(_json(packages)), "DataLocation": _DATA_LOCATION, "Packages": packages}
        self._server["client_data_location.json"] = _json(answer)

    def _pack_definitions(self, sources: list[Path], earlier: list[Path]) -> bytes:
        def make() -> bytes:
            import definitions  # reads the schema, which most runs can do without

            try:
                known = {name for path in earlier for name in _definition_names(path)}
                return definitions.pack(sources, text_ids=self._text_ids, known_templates=known)
            except definitions.DefinitionError as error:
                self.problems.lines |= dict.fromkeys(error.problems)
                raise ContentError(sources[0].parent, "the package cannot be built") from None

        schema = [*sorted((_TOOLS.parent / "src/schema").rglob("*.fbs")), _TOOLS / "codegen/schema.py"]
        inputs = [path.read_bytes() for path in [*sources, *earlier, *schema]]
        return self._cache.get([*inputs, _json([len(sources), *sorted(self._text_ids)])], make)


def _folders(parent: Path) -> list[Path]:
    return sorted(path for path in parent.glob("*") if path.is_dir())


def _read_files(folder: Path) -> dict[str, bytes]:
    files = sorted(path for path in folder.rglob("*") if path.is_file())
    return {path.relative_to(folder).as_posix(): path.read_bytes() for path in files}


def _json(value) -> bytes:
    return json.dumps(value, ensure_ascii=False, indent=1).encode()


def _build_text(asset: Asset) -> None:
    source = as_mapping(asset.source, asset.source, ("file", "content"))
    if source:  # a language file has its data already
        file = asset.file()
        asset.data = file.read_bytes() if file else as_text(source["content"], source).encode()
        asset.extension = ".bytes"


def _build_model(asset: Asset) -> None:
    """A binary glTF file goes in as it is; the client checks it when it reads it."""
    asset.data = asset.file().read_bytes()
    asset.extension = ".glb"


def _archive(bundle: Bundle) -> bytes:
    files = {asset: f"assets/{asset.name}{asset.extension}" for asset in bundle.assets}
    index = {asset.name: {"Kind": asset.kind, "File": file} | asset.index_fields for asset, file in files.items()}
    entries = {"index.json": _json({"Name": bundle.name, "Assets": index})}
    return make_zip(entries | {file: asset.data for asset, file in files.items()})


def _listing(asset: Asset) -> dict:
    metadata = {"Tags": asset.tags, "Placeholder": asset.placeholder or ""}
    return {"AssetBundleName": asset.bundle.name, "AssetName": asset.name, "MetaData": metadata}


def _package_tags(folder: Path) -> list[str]:
    path = folder / _PACKAGE_SETTINGS
    documents = read_documents(path) if path.is_file() else []
    return [as_text(tag, each) for each in documents for tag in as_list(as_mapping(each, path, ("tags",)).get("tags"))]


def _definition_names(path: Path) -> list[str]:
    return [name for document in read_documents(path) for definitions in document.values() for name in definitions]
