#include <algorithm>
#include <set>

#include <gmock/gmock.h>

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "devserver/dev_server.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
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

// The loading screens say what the client is doing and, while content downloads, how much of it has come: the game's
// scene loads behind them on the way in, and at the next start a file of the initial content that went missing is
// downloaded again behind them. The server sends half of it and holds the rest back, so the count stands still.
TEST_F(BackgroundContent, TheLoadingScreensShowTheActivityAndTheBytesOfADownload) {
    const auto shown = [](const char* path) -> String {
        for (const char* screen : {"LoginDownloadingMenu/", "GeneralLoading/"}) {
            const auto label = Engine::SceneObject::Find(screen + std::string(path));
            if (label && label->ActiveInHierarchy()) return label->GetComponent<Engine::CanvasText>()->Text();
        }
        return {};
    };
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    std::set<std::string> activities;
    CreatePlayerInCode("Kestrel", "Dominion");
    ASSERT_TRUE(Await([&] {
        if (const String text = shown("Activity"); !text.IsNullOrEmpty()) activities.insert(text.Str());
        return IsIn("base", "DefaultBase");
    })) << Log();
    EXPECT_TRUE(activities.contains("Loading scene")) << testing::PrintToString(activities);

    const auto* base =
        Services().GetProvider<IAssetBundleManager>()->AssetManifestInstance()->AssetBundles.Find("base");
    ASSERT_TRUE(base) << "a bundle of the initial content";
    const auto file = (*base)->File();
    ASSERT_EQ(file->Status(), FileStatus::Downloaded);
    file->Delete();
    m_server.InjectFault("GET", "/content/Android/" + file->FileName().Str(),
                         {.Body = std::string(400'000, 'x'), .InjectedFault = DevServer::Fault::StallMidBody}, 1);
    Close();

    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([&] {
        if (CanSee(MessageBoxButton)) Ui().Tap(MessageBoxButton);
        return shown("Download/Bytes/Completed") == "200K";
    })) << "half of the file, in thousands: "
        << shown("Download/Bytes/Completed") << Log();
    EXPECT_TRUE(shown("Download/Bytes/Requested").StartsWith("of ")) << shown("Download/Bytes/Requested");
    EXPECT_EQ(shown("Activity"), "Loading Initial DLC");
    Step(5);
    SaveScreenshot("loading_download_bytes");
    m_server.ClearFaults();
}

}  // namespace
}  // namespace Brask
