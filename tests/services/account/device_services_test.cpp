#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "app/application_manager.h"
#include "components/messages/client_config.h"
#include "engine/platform/device.h"
#include "foundation/device/native_calls.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "services/account/achievement_services.h"
#include "services/account/local_push_notification_service.h"
#include "services/commerce/app_rating_service.h"
#include "services/commerce/pennant_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {
namespace {

using Engine::Device;
using testing::IsEmpty;
using testing::SizeIs;

class LocalPushTest : public EngineFixture {
protected:
    // The application manager is set up before the service is made, and again after
    // `RestartEngine`. `APauseForgetsWhatFellDueWhileTheGameWasInFront` later raises the pause
    // event on that manager.
    static Ref<LocalPushNotificationService> StartAs(const String& playerId) {
        ApplicationManager::InitializeOnLoadBeforeScene();
        auto service = Make<LocalPushNotificationService>();
        service->SetCurrentPlayer(playerId);
        return service;
    }
    // Asks the device and not the service, so it also works while no service exists.
    static auto Scheduled() { return Device::Notifications().Scheduled(); }
};

TEST_F(LocalPushTest, ReplacesByIdentifierAndCancelsInALaterRun) {
    auto service = StartAs("ann");
    service->SchedulePush("build_1", {"First", 60, "BUILDING_BUILT"});
    service->SchedulePush("build_1", {"Second", 90, "BUILDING_BUILT"});
    ASSERT_THAT(Scheduled(), SizeIs(1));
    EXPECT_EQ(Scheduled()[0].Body, "Second");
    // Exact equality works because the clock has not moved since the call.
    EXPECT_EQ(Scheduled()[0].DueUtc, Clock::UtcNow().AddSeconds(90));

    // The service goes before the restart, so the new one has to find the notification from the
    // player and the identifier alone.
    service = nullptr;
    RestartEngine();
    ASSERT_THAT(Scheduled(), SizeIs(1));
    StartAs("ann")->CancelPush("build_1");
    EXPECT_THAT(Scheduled(), IsEmpty());
}

TEST_F(LocalPushTest, SwitchingOffClearsOnlyTheCurrentPlayer) {
    const auto service = StartAs("ann");
    service->SchedulePush("build_1", {"Done", 60, "BUILDING_BUILT"});
    service->SetCurrentPlayer("bob");
    service->SchedulePush("build_1", {"Done", 60, "BUILDING_BUILT"});
    ASSERT_THAT(Scheduled(), SizeIs(2));
    // Both players use "build_1", so the device id has to depend on the player too; otherwise
    // bob's notification would replace ann's.
    EXPECT_NE(Scheduled()[0].Id, Scheduled()[1].Id);

    // Bob is the current player here. His notification goes, "build_2" is turned away while the
    // switch is off, and ann's stays.
    service->SetLocalPNsEnabled(false);
    service->SchedulePush("build_2", {"Done", 60, "BUILDING_BUILT"});
    ASSERT_THAT(Scheduled(), SizeIs(1));
    EXPECT_EQ(Scheduled()[0].Tag, "ann");
}

// The device hears of each pause: a notification that fell due while the game was in front is not shown later.
TEST_F(LocalPushTest, APauseForgetsWhatFellDueWhileTheGameWasInFront) {
    const auto service = StartAs("ann");
    service->SchedulePush("build_1", {"Done", 5, "BUILDING_BUILT"});
    service->SchedulePush("build_2", {"Done", 60, "BUILDING_BUILT"});
    Clock::Step(10);
    IApplicationManager::Instance()->OnPause.Raise(true);
    ASSERT_THAT(Scheduled(), SizeIs(1));
    // Of the 60 seconds 10 have passed, so 50 remain; "build_1" was due after 5 and is gone.
    EXPECT_EQ(Scheduled()[0].DueUtc, Clock::UtcNow().AddSeconds(50));
}

TEST_F(LocalPushTest, RefusesMisuse) {
    const auto service = StartAs("ann");
    const LocalPushNotification immediate{"Done", 0, "BUILDING_BUILT"};
    EXPECT_THROW(service->SchedulePush("", immediate), ArgumentError);
    EXPECT_THROW(service->SchedulePush("a", {"", 5, "BUILDING_BUILT"}), ArgumentError);
    EXPECT_THROW(service->CancelPush(""), ArgumentError);
    // The same object is accepted when 0.01 seconds old and refused at 1.01 seconds. A delay of
    // zero is therefore valid, but a notification has to be scheduled soon after it is made.
    Clock::Step(0.01);
    EXPECT_NO_THROW(service->SchedulePush("a", immediate));
    Clock::Step(1);
    EXPECT_THROW(service->SchedulePush("a", immediate), ArgumentError);

    // The arguments are valid from here on; what is refused is working without a player, hence the
    // other error type.
    service->SetCurrentPlayer(nullptr);
    EXPECT_THROW(service->SchedulePush("a", {"Done", 5, "BUILDING_BUILT"}), InvalidOperationError);
    EXPECT_THROW(service->CancelPush("a"), InvalidOperationError);
}

TEST(AchievementServiceTest, ANewServiceSeesEarlierProgress) {
    // This service is a temporary that is gone by the next line, so the 40 steps reach the second
    // one through what was stored.
    Make<AndroidAchievementService>()->SetAchievementSteps("miner", 40);
    const auto service = Make<AndroidAchievementService>();
    ASSERT_EQ(service->GetAchievementCount(), 1);
    EXPECT_EQ(service->GetAchievementId(0), "miner");
    EXPECT_EQ(service->GetAchievementCurrentSteps(0), 40);
    service->UnlockAchievement("miner");
    EXPECT_EQ(service->GetAchievementState(0), static_cast<int>(Engine::AchievementState::Unlocked));
    EXPECT_THROW(service->GetAchievementId(1), Error);
}

class AppRatingTest : public EngineFixture {
protected:
    static constexpr double Day = 86400;

    AppRatingTest() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<PennantService>(Make<PennantService>(*m_services));
        StartServices();
    }

    /// As in a new run: only the preferences are left.
    void StartServices() {
        // The popups and the clock carry over, so stepping the clock before this call plays a run
        // that starts later.
        m_services->Register<SchedulingService>(Make<SchedulingService>(*m_services));
        m_rating = Make<AppRatingService>(*m_services);
        m_rating->Initialize();
    }
    void Trigger() { m_rating->GetRateAppRequestsFromPennantJSON(Json::parse(R"({"trigger": {"rateMe": 1}})")); }
    // Returns the popups opened since the last `Answer`, not just those from this trigger. Eleven
    // seconds in frames of one second outlast the delay before a popup.
    int PopupsAfterTrigger() {
        Trigger();
        StepSeconds(11, 1);
        return CountOf(m_popups->Activated);
    }
    // Takes the pointer to the action that stands for the pressed button. The list is emptied
    // first, so that the next count starts at zero, and the popup is closed after the action as it
    // would be on screen.
    void Answer(Action AppRatingPopupDetails::* answer) {
        const auto details = At(std::exchange(m_popups->Activated, {}), 0).CastTo<AppRatingPopupDetails>();
        ((*details).*answer)();
        details->CloseAction();
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<AppRatingService> m_rating;
};

TEST_F(AppRatingTest, OnlyARatingTriggerOpensOnePopupAfterTheDelay) {
    // A bare number, a trigger that is a string and an empty trigger object: none may open a popup
    // or throw.
    for (const char* other : {"3", R"({"trigger": "rateMe"})", R"({"trigger": {}})"})
        m_rating->GetRateAppRequestsFromPennantJSON(Json::parse(other));
    StepSeconds(11, 1);
    Trigger();
    StepSeconds(8, 1);
    EXPECT_THAT(m_popups->Activated, IsEmpty());
    // This triggers a second time while the first request is still waiting, and the two together
    // must give one popup.
    EXPECT_EQ(PopupsAfterTrigger(), 1);
}

TEST_F(AppRatingTest, AnswersHoldAcrossRuns) {
    ASSERT_EQ(PopupsAfterTrigger(), 1);
    Answer(&AppRatingPopupDetails::CancelAction);
    Clock::Step(29 * Day);
    StartServices();
    EXPECT_EQ(PopupsAfterTrigger(), 0);
    // Brings the time since the answer to 31 days within the same run. With the check at 29 days,
    // this places the default wait between the two.
    StepFrames(1, 2 * Day);
    ASSERT_EQ(PopupsAfterTrigger(), 1);

    Answer(&AppRatingPopupDetails::NeverAction);
    Clock::Step(3650 * Day);
    StartServices();
    EXPECT_EQ(PopupsAfterTrigger(), 0);
}

/// Notes each visit to the store page.
class StorePage final : public AndroidNativeUtil {
public:
    bool GoToStore(std::string_view) override {
        ++Visits;
        return true;
    }

    int Visits = 0;
};

TEST_F(AppRatingTest, ALaterAnswerWaitsTheConfiguredTimeAndARatingOpensTheStoreForGood) {
    const auto config = Make<ClientConfigData>();
    config->FeatureConfigString.Set(BraskClientConfig::FeatureRateMeScheduleTime, "7d");
    BraskClientConfig::Instance().SetConfigFromServer(config);
    const auto store = Make<StorePage>();
    NativeCalls::Instance().Utils = store;
    // The constructor already started the services with the defaults; starting them again lets
    // them meet the configured time and the recording store.
    StartServices();
    ASSERT_EQ(PopupsAfterTrigger(), 1);
    Answer(&AppRatingPopupDetails::CancelAction);
    Clock::Step(6 * Day);
    StartServices();
    EXPECT_EQ(PopupsAfterTrigger(), 0);
    // Six days, the 11 seconds of the last check and one more day come to just over the configured
    // seven.
    StepFrames(1, Day);
    ASSERT_EQ(PopupsAfterTrigger(), 1);
    EXPECT_EQ(store->Visits, 0);

    Answer(&AppRatingPopupDetails::RateAction);
    EXPECT_EQ(store->Visits, 1);
    Clock::Step(3650 * Day);
    StartServices();
    EXPECT_EQ(PopupsAfterTrigger(), 0);
}

TEST_F(AppRatingTest, ACooldownThatStartsDuringTheDelayPreventsThePopup) {
    Trigger();
    // The trigger was accepted before the cooldown began, so the cooldown has to be checked again
    // when the delay ends.
    m_rating->ResetAppRatingTimer(TimeSpan::FromDays(1));
    StepSeconds(11, 1);
    EXPECT_THAT(m_popups->Activated, IsEmpty());
}

}  // namespace
}  // namespace Brask
