#include <algorithm>

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "devserver/dev_server.h"
#include "foundation/service_context.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// The content that the live game needs but the boot does not arrives in the background while the player plays.
class BackgroundContent : public GameScenario {
protected:
    static bool HasTag(const IAssetBundleInstance& bundle, const char* tag) {
        const auto& tags = bundle.AssetBundleMetaData().Tags;
        return std::find(tags.begin(), tags.end(), String(tag)) != tags.end();
    }
};

TEST_F(BackgroundContent, TheStarterContentArrivesInTheBackgroundOnceTheBootHasSetUpTheInitialContent) {
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode("Kestrel", "Dominion");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    const auto& bundles = Services().GetProvider<IAssetBundleManager>()->AssetManifestInstance()->AssetBundles;
    std::vector<Ref<IAssetBundleInstance>> starter;
    for (const auto& [name, bundle] : bundles) {
        if (HasTag(*bundle, "starter_dlc")) starter.push_back(bundle);
    }
    ASSERT_FALSE(starter.empty()) << "the content tags the screens of the live game for the background";

    // The boot waits for its own content alone: no starter bundle is initial content or something that needs.
    for (const auto& [name, bundle] : bundles) {
        if (!HasTag(*bundle, "initial_dlc") && !HasTag(*bundle, "stay_in_memory")) continue;
        for (const auto& background : starter) {
            EXPECT_NE(bundle, background) << name.Str() << " is initial and starter content";
            const auto needs = bundle->AllDependencies();
            EXPECT_EQ(std::find(needs.begin(), needs.end(), background), needs.end())
                << name.Str() << " needs " << background->File()->FileName().Str();
        }
    }

    // Each arrives on the device, fetched from the content server, while the player stays in the base.
    for (const auto& bundle : starter) {
        const auto file = bundle->File();
        EXPECT_TRUE(Await([&] { return file->Status() == FileStatus::Downloaded; })) << file->FileName().Str() << Log();
        const auto paths = m_server.RequestPaths();
        EXPECT_NE(std::find(paths.begin(), paths.end(), "/content/Android/" + file->FileName().Str()), paths.end())
            << file->FileName().Str();
    }
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << StateOf("base");
}

}  // namespace
}  // namespace Brask
