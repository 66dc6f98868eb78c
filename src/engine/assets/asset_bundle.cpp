/*
 * Opens zip bundles and builds their assets on demand. The constructor unpacks every file that the
 * index names into an `Entry`. A request then goes through `Find`, which picks the object of the
 * wanted type, and `Obtain`, which reuses a living asset or has `Build` make it. Documents carry a
 * `Resolver` that leads back into `Find` for the assets they name, in this bundle or another, so
 * building one asset can build others. Scenes are not built here: `FindScene` hands out their
 * documents.
 */
#include "engine/assets/asset_bundle.h"

#include "engine/assets/model.h"

#include "core/crypto.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "core/json.h"
#include "core/type_registry.h"
#include "core/zip.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {
namespace {

BRASK_ENUM(AssetKind, Text, Image, Template, Scene, Object, Model);

/// How an image file becomes a sprite over a texture of its own.
struct ImageSettings {
    static void Describe(Fields<ImageSettings>& fields) {
        fields.Add("Border", &ImageSettings::Border)
            .Add("Pivot", &ImageSettings::Pivot)
            .Add("PixelsPerUnit", &ImageSettings::PixelsPerUnit)
            .Add("Wrap", &ImageSettings::Wrap)
            .Add("Filter", &ImageSettings::Filter);
    }

    Vector4 Border;
    Vector2 Pivot{0.5f};
    float PixelsPerUnit = Sprite::DefaultPixelsPerUnit;
    TextureWrap Wrap = TextureWrap::Clamp;
    TextureFilter Filter = TextureFilter::Bilinear;
};

/// One asset's line in "index.json".
struct IndexEntry {
    static void Describe(Fields<IndexEntry>& fields) {
        fields.Add("Kind", &IndexEntry::Kind)
            .Add("File", &IndexEntry::File)
            .Add("Type", &IndexEntry::Type)
            .Add("Settings", &IndexEntry::Settings);
    }

    AssetKind Kind = AssetKind::Text;
    // The name of a file inside the archive; opening the bundle fails if it is not there.
    String File;
    /// The registered class of an `Object`.
    String Type;
    // Used for images only.
    ImageSettings Settings;
};

struct BundleIndex {
    static void Describe(Fields<BundleIndex>& fields) {
        fields.Add("Name", &BundleIndex::Name).Add("Assets", &BundleIndex::Assets);
    }

    String Name;
    Map<String, IndexEntry> Assets;
};

using OpenBundles = Global<std::vector<Ref<AssetBundle>>>;

// The sprite is the asset that is kept. Its texture has the same name and is reached through it in
// `Find`.
Ref<Sprite> BuildSprite(const String& name, ByteSpan file, const ImageSettings& settings) {
    const Ref<Texture> texture = Texture::Decode(file);
    texture->SetName(name);
    texture->Wrap = settings.Wrap;
    texture->Filter = settings.Filter;
    auto sprite = Make<Sprite>(texture, Rect(), settings.Pivot, settings.PixelsPerUnit, settings.Border);
    sprite->SetName(name);
    return sprite;
}

}  // namespace

// Held by shared pointers, so that an entry in use outlives an `Unload` during its loading.
struct AssetBundle::Entry {
    String Name;
    IndexEntry Index;
    // Emptied once the text has been parsed into `Parsed`. Texts, images and models keep their
    // bytes, from which they can be built again.
    Bytes File;
    /// A scene's or template's text, read once: what was built from it may be freed and built again, as when the base
    /// is entered a second time, and the text does not change while the bundle is open.
    std::shared_ptr<const Json> Parsed;
    /// Keeps what was loaded until unused assets are freed; from then on `Loaded` finds it for as long as it is used.
    Ref<Object> Kept;
    WeakRef<Object> Loaded;
    // True only while `Build` runs for this entry. Meeting it again in that time means that the
    // asset depends on itself.
    bool IsBuilding = false;
};

/// Finds the assets that the documents of one bundle name.
class AssetBundle::Resolver final : public IAssetResolver {
public:
    explicit Resolver(Ref<AssetBundle> home) : m_home(std::move(home)) {}

    // The first bundle that has the name decides. If its asset does not fit the wanted type the
    // result is null, and later bundles are not asked. `Find` lets errors through, so a malformed
    // dependency also fails the asset that names it.
    Ref<Object> ResolveAsset(std::string_view name, const ReferenceType& wanted) override {
        std::vector<Ref<AssetBundle>> bundles = AllLoaded();
        // The home bundle comes first. It must be added by hand, since it may have been made from
        // an archive directly and not be among the open ones.
        bundles.insert(bundles.begin(), m_home);
        bundles.push_back(Resources::BuiltIn());
        for (const auto& bundle : bundles) {
            if (bundle && bundle->Contains(name)) return bundle->Find(name, wanted);
        }
        return nullptr;
    }

private:
    Ref<AssetBundle> m_home;
};

// A `crc` of 0 skips the check. Only a bundle that unpacked without an error joins the open ones.
// Opening a file twice gives two bundles, and the one opened first is searched first.
Ref<AssetBundle> AssetBundle::LoadFromFile(const Path& file, uint32_t crc) {
    try {
        Bytes archive = ReadFile(file);
        if (crc != 0 && Crc32(archive) != crc) throw FormatError("its checksum does not match");
        return OpenBundles::Get().emplace_back(Make<AssetBundle>(std::move(archive)));
    } catch (const Error& error) {
        EngineLog::Warning(fmt::format("Cannot open the bundle {}: {}", file.string(), error.Message()));
        return nullptr;
    }
}

Ref<LoadRequest<AssetBundle>> AssetBundle::LoadFromFileAsync(Path file, uint32_t crc) {
    return LoadRequest<AssetBundle>::Start([file = std::move(file), crc] { return LoadFromFile(file, crc); });
}

std::vector<Ref<AssetBundle>> AssetBundle::AllLoaded() {
    return OpenBundles::Get();
}

AssetBundle::AssetBundle(Bytes archive) {
    // Everything is unpacked now: damage must show here, where the caller can still fetch the file again.
    const ZipArchive zip(std::move(archive));
    // A file that the index names but the archive lacks fails the whole bundle, and the message
    // says which.
    auto read = [&](std::string_view file) {
        if (!zip.Contains(file)) throw FormatError(fmt::format("it has no \"{}\"", file));
        return zip.Read(file);
    };
    auto index = FromJson<BundleIndex>(ParseJson(AsText(read("index.json"))));
    m_name = std::move(index.Name);
    for (const auto& [name, line] : index.Assets) {
        m_entries.Add(name, std::make_shared<Entry>(Entry{.Name = name, .Index = line, .File = read(line.File)}));
    }
}

AssetBundle::~AssetBundle() = default;

bool AssetBundle::Contains(std::string_view name) const {
    return m_entries.Contains(name);
}

std::vector<String> AssetBundle::AssetNames() const {
    return m_entries.Keys();
}

// The boundary where errors from building become a log entry and null. A missing name or an
// unfitting type gives null without a log entry.
Ref<Object> AssetBundle::LoadAsset(std::string_view name, const ReferenceType& type) {
    Ref<Object> asset;
    CatchAndLog(fmt::format("loading \"{}\" from the bundle \"{}\"", name, m_name), [&] { asset = Find(name, type); });
    return asset;
}

Ref<AssetRequest> AssetBundle::LoadAssetAsync(String name, const ReferenceType& type) {
    // The request keeps the bundle object alive until its turn. If the bundle is unloaded before
    // that, its entries are gone and the result is null.
    return AssetRequest::Start(
        [self = Ref(this), name = std::move(name), type] { return self->LoadAsset(name, type); });
}

// Errors from parsing the document go to the caller; unlike `LoadAsset`, this does not catch them.
std::optional<SceneDocument> AssetBundle::FindScene(std::string_view name) {
    const auto entry = m_entries.GetOrDefault(name);
    return entry && entry->Index.Kind == AssetKind::Scene ? std::optional(Document(*entry)) : std::nullopt;
}

void AssetBundle::Unload() {
    // The list of open bundles may hold the last reference, and erasing it would destroy the
    // bundle in the middle of this call.
    const Ref self(this);
    m_entries.Clear();
    std::erase(OpenBundles::Get(), self);
}

Ref<Object> AssetBundle::Find(std::string_view name, const ReferenceType& type) {
    // A copy of the shared pointer, which keeps the entry valid while it is being built.
    const auto entry = m_entries.GetOrDefault(name);
    if (!entry || entry->Index.Kind == AssetKind::Scene) return nullptr;

    const Ref<Object> asset = Obtain(*entry);
    // The asset itself is tried first, then what it contains. For an image and a wanted type of
    // texture, the sprite is refused and its texture returned; a request for any `Object` gets the
    // sprite.
    std::vector<Ref<Object>> candidates{asset};
    if (const auto sprite = asset.As<Sprite>()) candidates.push_back(sprite->GetTexture());
    if (const auto root = asset.As<SceneObject>()) {
        candidates.insert(candidates.end(), root->Components().begin(), root->Components().end());
    }
    const auto fitting = std::ranges::find_if(candidates, [&](const auto& each) { return type.Accepts(*each); });
    return fitting == candidates.end() ? nullptr : *fitting;
}

Ref<Object> AssetBundle::Obtain(Entry& entry) {
    // After `ReleaseLoadedAssets` an asset that is still used elsewhere is found again here and
    // kept once more, so there are never two copies of it. One that has been freed gives null and
    // is built anew.
    entry.Kept = entry.Loaded.Lock();
    if (entry.Kept) return entry.Kept;
    // If A names B and B names A, building A obtains B, which asks for A while its flag is still
    // set. Without this check the two would recurse without end.
    if (entry.IsBuilding) throw FormatError(fmt::format("\"{}\" refers, in the end, to itself", entry.Name));

    entry.IsBuilding = true;
    try {
        entry.Kept = Build(entry);
    } catch (...) {
        // Without the reset, a later attempt would be reported as a cycle. This way a load that
        // failed can succeed once a bundle that it needs is open.
        entry.IsBuilding = false;
        throw;
    }
    entry.IsBuilding = false;
    entry.Loaded = entry.Kept;
    return entry.Kept;
}

Ref<Object> AssetBundle::Build(Entry& entry) {
    switch (entry.Index.Kind) {
        case AssetKind::Text: return Make<TextAsset>(entry.Name, entry.File);
        case AssetKind::Image: return BuildSprite(entry.Name, entry.File, entry.Index.Settings);
        case AssetKind::Template: return LoadTemplate(Document(entry));
        case AssetKind::Object: {
            const Ref<Object> object = ContentTypes().Create(entry.Index.Type);
            // Not every registered class is an `Asset`, and only those have a name to set.
            if (const auto asset = object.As<Asset>()) asset->SetName(entry.Name);
            // Filling the fields resolves the assets that the document names, and so may build
            // them first.
            LoadAssetFields(*object, Document(entry));
            return object;
        }
        case AssetKind::Model: return Model::Load(entry.File, entry.Name);
        // `Find` turns scenes away before they get here.
        default: throw FormatError(fmt::format("\"{}\" is of an unknown kind", entry.Name));
    }
}

SceneDocument AssetBundle::Document(Entry& entry) {
    if (!entry.Parsed) {
        SceneDocument parsed = SceneDocument::Parse(entry.Name, AsText(entry.File), Make<Resolver>(this));
        // Only the tree is stored. The document also has a resolver, which holds the bundle, so
        // storing it all would make the bundle keep itself alive.
        entry.Parsed = parsed.Content;
        // The text is in the tree now.
        entry.File = Bytes();
        return parsed;
    }
    return {entry.Name, entry.Parsed, Make<Resolver>(this)};
}

void AssetBundle::ReleaseLoadedAssets() {
    // Frees the assets that nobody else uses. One that another asset refers to lives until that
    // one goes too.
    for (const auto& [name, entry] : m_entries) entry->Kept = nullptr;
}

}  // namespace Brask::Engine
