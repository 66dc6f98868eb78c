#pragma once

#include "engine/assets/asset_bundle.h"
#include "support/temp_folder.h"

namespace Brask {

/// Runs the real packer over a test's own content, checked against `Engine::ContentTypes()` as it is at that moment.
/// The game's templates may be used. While this lives, the result is what `Engine::Resources` reads.
///
/// Mistakes in the content throw `FormatError` with the packer's messages.
class PackedContent {
public:
    /// A content folder, given from the root of the checkout: "tests/engine/canvas/content".
    static std::unique_ptr<PackedContent> FromFolder(const Path& folder);
    /// The files of a content folder, by path: `{{"bundles/ui/panel.yaml", "object: Panel"}}`. The game's built-in art
    /// comes along, for its templates.
    static std::unique_ptr<PackedContent> FromFiles(const Map<String, String>& files);
    /// The text of one of the game's own content files, to pack along: "bundles/popups/popups.yaml".
    static String GameFile(std::string_view path);
    /// The root of the checkout, for content that is not text.
    static Path CheckoutFolder();

    ~PackedContent();

    /// What a content server serves.
    Path ServerFolder() const { return m_folder / "packed" / "server"; }
    /// The asset manifest.
    Json Manifest() const;
    Path BundleFile(std::string_view name) const;
    /// Opens one bundle, without its dependencies.
    Ref<Engine::AssetBundle> OpenBundle(std::string_view name) const;

private:
    PackedContent() = default;
    void Pack(const Path& content);

    TempFolder m_folder;
};

}  // namespace Brask
