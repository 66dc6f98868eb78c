/*
 * Builds definition packages for tests by running the checkout's Python packer in a temporary
 * folder, and lays packages and texts out as files that a content server can serve. The packer's
 * result is read back into memory before its folder goes, so callers hold bytes and no paths.
 */
#include "support/game/definition_packages.h"

#include "boot/content/definition_data_loader.h"
#include "core/zip.h"
#include "support/temp_folder.h"
#include "ui/presentation/localization/binary_loc_file_serializer.h"

namespace Brask {
namespace {

constexpr const char* Packer = "tools/pack/definitions.py";

// Makes one shell word of any text: a quote inside closes the word, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
String Quoted(std::string_view argument) {
    return fmt::format("'{}'", Replace(argument, "'", R"('\'')"));
}

}  // namespace

Path SourcePath(const Path& relative) {
    return Path(BRASK_SOURCE_DIR) / relative;
}

void RunPythonScript(const Path& script, const std::vector<String>& arguments) {
    const TempFolder folder;
    // With -B Python writes no bytecode caches, which would otherwise appear in the checkout
    // beside the scripts.
    String command = fmt::format("{} -B {}", BRASK_PYTHON, Quoted(SourcePath(script).string()));
    for (const String& argument : arguments) command += fmt::format(" {}", Quoted(argument));
    // Both output streams go to one file, so that a failing script's complaints can become the
    // error's text while the folder still exists.
    command += fmt::format(" >{} 2>&1", Quoted((folder / "output").string()));
    if (std::system(command.CStr()) != 0) throw Error(ReadTextFile(folder / "output").Str());
}

Bytes PackDefinitions(std::string_view yaml) {
    const TempFolder folder;
    WriteFile(folder / "definitions.yaml", yaml);
    RunPythonScript(Packer, {folder.Root().string(), "-o", (folder / "package.zip").string()});
    return ReadFile(folder / "package.zip");
}

Bytes PackStarterDefinitions() {
    const TempFolder folder;
    RunPythonScript(Packer, {SourcePath("content/definitions").string(), "-o", (folder / "package.zip").string(),
                             "--texts", SourcePath("content/texts/en-US").string()});
    return ReadFile(folder / "package.zip");
}

void WriteDefinitionsForServer(const Path& folder, ByteSpan package) {
    WriteFile(folder / "Data/definitions.zip", package);
    // The location and the file name here join to the path written above, Data/definitions.zip;
    // change them together.
    WriteFile(folder / "client_data_location.json",
              R"({"DataLocation": "Data/", "Packages": [{"FileName": "definitions.zip"}]})");
}

void WriteEnglishTextsForServer(const Path& folder, const Map<String, String>& texts) {
    Map<String, Bytes> entries;
    entries.Set("assets/en-US_Texts.bytes", BinaryLocFileSerializer::SerializeDictionary(texts));
    WriteFile(folder / "Android/texts_en-US.bundle", ZipArchive::Create(entries));
    // The names form a chain: asset_manifest.json names manifest.json, which names the bundle
    // written above. A rename in one place breaks the lookup.
    WriteFile(folder / "Android/manifest.json",
              R"({"AssetBundles": [{"Name": "texts_en-US", "Variants": [{"Name": "texts_en-US.bundle"}]}]})");
    WriteFile(folder / "asset_manifest.json", R"({"AssetManifest": "manifest.json"})");
}

void LoadPackage(IDefinitionDatabase& database, Bytes package) {
    if (!DefinitionDataLoader::LoadDefinitions(ZipArchive(std::move(package)), database, nullptr)) {
        throw Error("The package did not load; BRASK_TEST_LOG=1 shows why");
    }
}

}  // namespace Brask
