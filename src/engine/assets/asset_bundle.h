#pragma once

#include "core/files.h"
#include "engine/assets/load_operation.h"
#include "engine/scene/scene.h"

namespace Brask::Engine {

/// The kind of object that a caller wants for a name: an image gives its texture or its sprite, a template its root
/// object or one of the root's components.
template <class T>
ReferenceType AssetTypeOf() {
    return {typeid(T), [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; }};
}

/// An open content bundle: a zip of assets and scenes with an "index.json" (see content/README.md). Main thread only.
///
/// An asset is built once and shared. The assets that it names are looked for in its own bundle, then in the other open
/// ones, then among the built-in resources, so a bundle's dependencies must be open before loading from it. A bundle
/// stays open until `Unload`.
class AssetBundle final : public Object {
public:
    /// Null, with a warning in the log, when the file is missing or damaged. A `crc` other than 0 must be the CRC-32 of
    /// the file.
    static Ref<AssetBundle> LoadFromFile(const Path& file, uint32_t crc = 0);
    static Ref<LoadRequest<AssetBundle>> LoadFromFileAsync(Path file, uint32_t crc = 0);
    /// In order of opening.
    static std::vector<Ref<AssetBundle>> AllLoaded();

    /// Unpacks an archive without making it one of the open bundles. Damage throws `FormatError`.
    explicit AssetBundle(Bytes archive);
    ~AssetBundle() override;

    bool Contains(std::string_view name) const;
    /// Of assets and scenes.
    std::vector<String> AssetNames() const;

    /// Null when there is no such asset of that type, and when it is malformed, which is logged.
    Ref<Object> LoadAsset(std::string_view name, const ReferenceType& type);
    Ref<AssetRequest> LoadAssetAsync(String name, const ReferenceType& type);
    template <class T = Object>
    Ref<T> LoadAsset(std::string_view name) {
        return LoadAsset(name, AssetTypeOf<T>()).template As<T>();
    }
    template <class T = Object>
    Ref<AssetRequest> LoadAssetAsync(String name) {
        return LoadAssetAsync(std::move(name), AssetTypeOf<T>());
    }

    /// For `Scenes::Load` and `Scenes::LoadAsync`; nothing when the bundle has no such scene.
    std::optional<SceneDocument> FindScene(std::string_view name);

    /// Closes the bundle and frees its files. What was loaded from it lives on for as long as it is used.
    void Unload();

private:
    friend class Resources;
    class Resolver;
    struct Entry;

    /// The asset itself, whose class depends on its kind alone. Throws when it is malformed.
    Ref<Object> Obtain(Entry& entry);
    Ref<Object> Build(Entry& entry);
    /// Like `LoadAsset`, but throws when the asset is malformed.
    Ref<Object> Find(std::string_view name, const ReferenceType& type);
    /// Parses the text the first time only.
    SceneDocument Document(Entry& entry);
    /// Keeps only weak references to what was loaded.
    void ReleaseLoadedAssets();

    String m_name;
    Map<String, std::shared_ptr<Entry>> m_entries;
};

}  // namespace Brask::Engine
