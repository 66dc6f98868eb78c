// Feeds arbitrary bytes to the reader of downloaded content bundles, which may refuse them but must never misbehave,
// and then builds every asset and scene that it lists, as a screen that loads them would.
//
// An input that starts like a zip is read as a whole bundle. Any other is one asset of a bundle made around it: its
// first byte picks the kind of asset, and for an object the class, since mutations would seldom get past the archive's
// checksums. Seed the corpus with the packed bundles of build/dev/content.

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "core/type_registry.h"
#include "core/zip.h"
#include "engine/assets/asset_bundle.h"
#include "engine/runtime.h"
#include "engine/scene/scene_document.h"

using namespace Brask;
using namespace Brask::Engine;

namespace {

constexpr const char* Kinds[] = {"Text", "Image", "Template", "Scene", "Object", "Model"};

/// A bundle of one asset, "fuzzed", of the kind and class that `pick` chooses.
Bytes BundleAround(uint8_t pick, ByteSpan file) {
    const char* kind = Kinds[pick % std::size(Kinds)];
    std::string type;
    if (std::string_view(kind) == "Object") {
        const auto& names = ContentTypes().All().Keys();
        if (!names.empty()) type = names[(pick / std::size(Kinds)) % names.size()].Str();
    }
    const Json index = {{"Name", "fuzzed"},
                        {"Assets", {{"fuzzed", {{"Kind", kind}, {"File", "fuzzed.bin"}, {"Type", type}}}}}};
    Map<String, Bytes> entries;
    const std::string indexText = index.dump();
    entries.Add("index.json", Bytes(indexText.begin(), indexText.end()));
    entries.Add("fuzzed.bin", Bytes(file.begin(), file.end()));
    return ZipArchive::Create(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EngineLog::SetPrinting(false);
    Clock::UseStepped(DateTime::UnixEpoch());
    {
        Runtime runtime({.Display = DisplayMode::None});
        const bool isArchive = size >= 2 && data[0] == 'P' && data[1] == 'K';
        Bytes archive = isArchive ? Bytes(data, data + size) : BundleAround(data[0], {data + 1, size - 1});
        try {
            const auto bundle = Make<AssetBundle>(std::move(archive));
            for (const String& name : bundle->AssetNames()) {
                // A malformed asset is logged and gives null; only a crash or a leak is a finding.
                (void)bundle->LoadAsset<Object>(name);
                if (const auto scene = bundle->FindScene(name)) {
                    // A scene is built as its root would be; a malformed one throws and leaves nothing behind.
                    try {
                        Instantiate(LoadTemplate(*scene));
                    } catch (const Error&) {
                    }
                }
            }
        } catch (const Error&) {
            // Refused, as it should be.
        }
        Clock::Step(0.1);
        runtime.RunFrame();
        DestroyUnusedTemplates();
    }
    TearDownGlobals();
    return 0;
}
