#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/background_dlc_service.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "devserver/dev_server.h"
#include "engine/canvas/selectable.h"
#include "engine/net/http.h"
#include "engine/platform/main_thread_queue.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/stomp/i_websocket_service.h"
#include "processors/tasks/tasks_processor.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/game_scenario.h"
#include "support/slow_link.h"

namespace Brask {
namespace {

/// A server on a loaded machine: it answers late, or turns a request away for a moment, while the player plays on.
class SlowServer : public GameScenario {
protected:
    void EnterBase() { ASSERT_NO_FATAL_FAILURE(EnterGameAs("Kestrel", "Dominion")); }
    /// In the base, with the first task, the headquarters' second level, done and its collect on the pinned task;
    /// `credits` are those held before the collect, which pays 1,000.
    void EnterBaseWithATaskToCollect(int64_t& credits) {
        EnterBase();
        ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
        const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
        ASSERT_TRUE(Await([&] { return base->GetHeadquartersLevel() == 2; })) << Log();
        ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_00_headquarters"); })) << Log();
        ReadGuidance();
        ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
        credits = Count("credits");
    }
    static Ref<TasksProcessor> Processor() { return Services().EntityManager()->GetProcessor<TasksProcessor>(); }
    static int64_t Count(const char* item) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), item);
    }
    static bool Loading() { return Services().GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive(); }
    /// What the server received since it last forgot, one to a line: the frames' commands and destinations, then the
    /// requests' paths, to tell an order that never arrived from one that it refused.
    std::string Received() {
        std::string lines = "the server received:";
        for (const auto& frame : m_server.Frames()) lines += "\n  " + frame.Command + " " + frame.Header("destination");
        for (const auto& path : m_server.RequestPaths()) lines += "\n  " + path;
        return lines + "\n";
    }
};

TEST_F(SlowServer, ATaskCollectedWhileThePingStallsAndTheServerRefusesAMomentEndsInTheBase) {
    int64_t credits = 0;
    ASSERT_NO_FATAL_FAILURE(EnterBaseWithATaskToCollect(credits));

    // The next ping is never answered and, for a moment, everything else is turned away.
    m_server.InjectFault("POST", "/ping", {.InjectedFault = DevServer::Fault::Stall}, 1);
    m_server.InjectFault("*", "/", DevServer::Response::Text("Busy", 503), 3);
    m_server.DropConnections();
    m_server.ForgetReceived();
    // The player taps once the game has heard that its socket went: a frame written into a socket that the server
    // has just cut is lost, and an order carries no receipt by which the game could tell.
    const auto socket = Services().GetProvider<IWebsocketService>();
    ASSERT_TRUE(Await([&] { return !socket->HasWebsocketConnection(); })) << "the game sees the drop";
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    for (int second = 0; second < 90; ++second) {
        Pass(1);
        if (second == 5) m_server.ClearFaults();
        if (CanSee(PopupButton)) Tap(PopupButton);
        if (CanSee(MessageBoxButton)) Tap(MessageBoxButton);
        if (CanSee("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral"))
            Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
    }
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); }))
        << StateOf("base") << " loading " << Loading() << Log();
    EXPECT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Received() << Log();
}

/// A collect that the server never hears of, as when its frame goes into a link that is being lost: once the game has
/// given up waiting on it, the task's Collect is the player's again and pays.
TEST_F(SlowServer, ACollectThatNeverReachedTheServerCanBeMadeAgainOnceTheGameGivesUpOnIt) {
    int64_t credits = 0;
    ASSERT_NO_FATAL_FAILURE(EnterBaseWithATaskToCollect(credits));
    constexpr const char* Collect = "PinnedTaskHud/PinnedTask/Card/CollectButton";
    const auto collectable = [&] {
        return UiDriver::Find(Collect)->GetComponent<Engine::Selectable>()->IsInteractable();
    };

    m_server.IgnoreFrames("SEND", "/brask/player/tasks/complete");
    Tap(Collect);
    ASSERT_TRUE(Await([&] { return !collectable(); })) << "the collect waits on its answer; " << Log();
    // Past the time the game waits on a collect.
    Pass(11);
    ASSERT_TRUE(Await([&] { return collectable(); })) << "the collect is given up; " << Log();
    // The base's own production goes on meanwhile; the task's thousand have not come.
    EXPECT_LT(Count("credits"), credits + 1000) << "paid for a collect the server never heard of";
    ASSERT_TRUE(Processor()->IsTaskAwaitingCollection("tsk_live_00_headquarters"));

    m_server.ClearFaults();
    Tap(Collect);
    EXPECT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Received() << Log();
}

/// Content fetched in the background for later fails to arrive while the player collects a task: the player stays in
/// the base, with no box and no loading screen, and the load that needs the content later fetches it again.
TEST_F(SlowServer, ABackgroundDownloadThatFailsAsATaskIsCollectedLeavesThePlayerInTheBase) {
    int64_t credits = 0;
    ASSERT_NO_FATAL_FAILURE(EnterBaseWithATaskToCollect(credits));

    // The mail's screens are not open; their file is gone from the device and the server fails every fetch of it.
    const auto bundles = Services().GetProvider<IAssetBundleManager>();
    const auto* mail = bundles->AssetManifestInstance()->AssetBundles.Find("mail_screens");
    ASSERT_TRUE(mail) << "a bundle of the content";
    const auto file = (*mail)->File();
    file->Delete();
    m_server.InjectFault("GET", "/content/Android/" + file->FileName().Str(), DevServer::Response::Text("", 500));
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    Services().GetProvider<IBackgroundDLCService>()->StartTags({"starter_dlc"});
    ASSERT_TRUE(Await([&] { return file->Status() == FileStatus::DownloadFailed; })) << Log();
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    Tap("RewardsListBox(Clone)/Close");

    constexpr const char* StyledBoxButton = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    for (int second = 0; second < 10; ++second) {
        Pass(1);
        for (const char* button : {PopupButton, MessageBoxButton, StyledBoxButton}) {
            ASSERT_FALSE(CanSee(button)) << "a box after " << second << " s; " << Log();
        }
        ASSERT_TRUE(IsIn("base", "DefaultBase") && !Loading()) << StateOf("base") << " loading " << Loading() << Log();
    }
    EXPECT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Log();
    // Once the server sends it again, the mail opens.
    m_server.ClearFaults();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    EXPECT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox")) << Log();
    EXPECT_EQ(file->Status(), FileStatus::Downloaded);
}

/// The same over a network that can be cut, as when a phone loses its signal.
class LostLink : public SlowServer {
protected:
    void Configure(ApplicationOptions& options) override { options.Server = m_link.Address(); }
    /// Lets the seconds pass as a player who waits would, a few frames at a time, tapping away every box that shows.
    void WaitTappingBoxes(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            Pass(1);
            for (int frame = 0; frame < 10; ++frame) {
                Step();
                Engine::MainThreadQueue::Instance()->WaitForPost(std::chrono::milliseconds(10));
            }
            for (const char* button : {PopupButton, MessageBoxButton, StyledBoxButton}) {
                if (CanSee(button)) Tap(button);
            }
        }
    }

    static constexpr const char* StyledBoxButton =
        "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    SlowLink m_link{m_server.Port()};
};

TEST_F(LostLink, ATaskCollectedAsTheLinkIsLostForTwoMinutesCanBeCollectedOnceItIsBackAndTheSectorsStillOpen) {
    int64_t credits = 0;
    ASSERT_NO_FATAL_FAILURE(EnterBaseWithATaskToCollect(credits));

    // Long enough for the push channel to give up and the game to go back to its login, again at each box.
    m_link.SetCut(true);
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    WaitTappingBoxes(130);
    m_link.SetCut(false);
    WaitTappingBoxes(30);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); }))
        << StateOf("base") << " loading " << Loading() << Log();
    const size_t errorsBefore = m_log.Errors().size();

    // The collect that never left is the player's to make again.
    ReadGuidance();
    if (Count("credits") < credits + 1000) Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    EXPECT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Log();
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("Sector", String("sec_aurelon"));
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Step(60);
    const auto errors = m_log.Errors();
    EXPECT_EQ(std::vector<String>(errors.begin() + static_cast<ptrdiff_t>(errorsBefore), errors.end()),
              std::vector<String>());
}

}  // namespace
}  // namespace Brask
