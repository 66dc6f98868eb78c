#pragma once

#include "engine/assets/asset_bundle.h"

namespace Brask::Engine {

/// What ships with the program: the built-in resources (one bundle that is always open) and the packaged files.
class Resources {
public:
    Resources() = delete;

    /// The "client" folder that the packer wrote: "../content/client" from the program's folder, unless set.
    static Path Folder();
    /// Lasts, like the data folder, until it is set again. An empty path brings the default back.
    static void SetFolder(Path folder);
    /// Files that the game reads as they are, such as "client_settings.json" and "DLC/".
    static Path PackagedAssetsFolder() { return Folder() / "packaged"; }

    /// Null when the folder holds none.
    static Ref<AssetBundle> BuiltIn();

    /// A built-in resource, such as "AudioSetup" or "Languages/en-US/en-US_Bootstrap"; null when there is none.
    static Ref<Object> Load(std::string_view name, const ReferenceType& type);
    template <class T = Object>
    static Ref<T> Load(std::string_view name) {
        return Load(name, AssetTypeOf<T>()).template As<T>();
    }
    template <class T = Object>
    static Ref<AssetRequest> LoadAsync(String name) {
        return AssetRequest::Start([name] { return Load(name, AssetTypeOf<T>()); });
    }

    /// A copy of the named settings asset, free to be changed; the class's defaults when there is no such asset.
    template <class T>
    static Ref<T> LoadSettings(std::string_view name) {
        Ref<T> settings = Make<T>();
        ReadSettings(name, *settings);
        return settings;
    }

    /// A scene of an open bundle or a built-in one. Throws `KeyNotFoundError` when there is none of that name.
    static SceneDocument FindScene(std::string_view name);

    /// Frees the loaded assets that nothing uses any more.
    static Ref<LoadOperation> UnloadUnusedAssets();

private:
    static void ReadSettings(std::string_view name, Object& settings);
};

}  // namespace Brask::Engine
