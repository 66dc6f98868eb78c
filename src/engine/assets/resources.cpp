/*
 * Locates the content folder and answers asset, settings and scene lookups from the built-in
 * bundle in it. The bundle is opened on demand and kept with its folder, so a lookup after the
 * folder changes opens the new one.
 */
#include "engine/assets/resources.h"

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask::Engine {
namespace {

// The default climbs two levels from the executable: /opt/game/bin/app gives
// /opt/game/content/client.
struct Folders {
    /// What `SetFolder` chose; empty for the one beside the program.
    Path Chosen;
    /// The content folder of the installed program, looked up once.
    Path BesideProgram =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "content" / "client";
};

/// The built-in bundle, with the folder that it was looked for in.
struct BuiltInBundle {
    Path Folder;
    Ref<AssetBundle> Bundle;
};

}  // namespace

Path Resources::Folder() {
    const Folders& folders = Global<Folders>::Get();
    return folders.Chosen.empty() ? folders.BesideProgram : folders.Chosen;
}

void Resources::SetFolder(Path folder) {
    Global<Folders>::Get().Chosen = std::move(folder);
}

Ref<AssetBundle> Resources::BuiltIn() {
    BuiltInBundle& builtIn = Global<BuiltInBundle>::Get();
    if (const Path folder = Folder(); folder != builtIn.Folder) {
        // Recorded before the file is opened, and dropping the previous bundle, so a missing or
        // damaged archive is tried once per folder and not at each call.
        builtIn = {.Folder = folder};
        if (const Path file = folder / "resources.zip"; FileExists(file)) {
            CatchAndLog("opening " + file.string(), [&] { builtIn.Bundle = Make<AssetBundle>(ReadFile(file)); });
        }
    }
    return builtIn.Bundle;
}

Ref<Object> Resources::Load(std::string_view name, const ReferenceType& type) {
    const Ref<AssetBundle> builtIn = BuiltIn();
    return builtIn ? builtIn->LoadAsset(name, type) : nullptr;
}

void Resources::ReadSettings(std::string_view name, Object& settings) {
    if (const auto asset = dynamic_cast<Asset*>(&settings)) asset->SetName(name);
    const Ref<AssetBundle> builtIn = BuiltIn();
    // The fields are read over the values the object already has, so without such an asset its
    // defaults stand.
    if (builtIn && builtIn->Contains(name)) LoadAssetFields(settings, builtIn->Document(*builtIn->m_entries.At(name)));
}

SceneDocument Resources::FindScene(std::string_view name) {
    std::vector<Ref<AssetBundle>> bundles = AssetBundle::AllLoaded();
    // The built-in bundle goes last, so a scene of the same name in an open bundle wins. It may be
    // null, which the loop allows for.
    bundles.push_back(BuiltIn());
    for (const auto& bundle : bundles) {
        if (auto scene = bundle ? bundle->FindScene(name) : std::nullopt) return std::move(*scene);
    }
    throw KeyNotFoundError(
        fmt::format("There is no scene \"{}\" in the open bundles or in {}", name, Folder().string()));
}

Ref<LoadOperation> Resources::UnloadUnusedAssets() {
    return LoadOperation::Start([] {
        for (const auto& bundle : AssetBundle::AllLoaded()) bundle->ReleaseLoadedAssets();
        if (const Ref<AssetBundle> builtIn = BuiltIn()) builtIn->ReleaseLoadedAssets();
        // A template that goes may have been the last user of another.
        while (DestroyUnusedTemplates() > 0) {
        }
    });
}

}  // namespace Brask::Engine
