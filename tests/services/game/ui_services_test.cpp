#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/presentation.h"
#include "components/definitions/tasks.h"
#include "components/enums.h"
#include "components/messages/conflicts.h"
#include "components/messages/fleets.h"
#include "components/messages/mail.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/runtime/fleet_data.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/device/memory_utils.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "foundation/time/time_provider.h"
#include "screens/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/entity_model.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/mail_entity_ui_wrapper.h"
#include "screens/social/toast_service.h"
#include "screens/world/entity_specific_ui_service.h"
#include "server_api/requests/i_mail_requests.h"
#include "services/game/audio/brask_sound.h"
#include "services/game/game_services_fixture.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/guidance/tutorial_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/ui/i_shared_alliance_model.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/overview_service.h"
#include "services/telemetry_recorder.h"
#include "support/game/quiet_audio.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/binders/entity_binding_containers.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {
namespace {

// Does nothing when a tutorial starts, so no panel opens by itself. The tests call ShowPanels and
// EndTutorial themselves, which keeps the queue's behaviour apart from that of any real tutorial.
class TutorialDataProvider final : public TutorialDataProviderBase {
    void PlayTutorial(const Ref<TutorialDefinitionData>&) override {}
    bool ShowPinnedTask() const override { return false; }
};

/// The parameters of the message shown last.
Values& LastMessageParameters() {
    // Lives for the whole process and not for one test, so it still holds the values of an earlier
    // test until the next message is triggered. Read it only after a message has been shown in the
    // same test.
    static Values parameters;
    return parameters;
}

// Closes the loop between the message service and the panels: the service hands over the message,
// and this provider calls back into the service to open the message's panel.
class TriggerableMessageDataProvider final : public TriggerableMessageDataProviderBase {
    void TriggerMessage(const Ref<TriggerableMessageData>& message, const Values& parameters) override {
        LastMessageParameters() = parameters;
        // The service is looked up by its interface at the time of the message, so a test that
        // shows messages must register its TriggerableMessageService and not merely make one.
        Services().GetProvider<ITriggerableMessageService>()->ShowPanel(message->Panel);
    }
};

class UiServicesTest : public GameServicesFixture {
protected:
    // The member initializers below run before this body, so the recording panels and transitions
    // are already registered when the first frames are stepped.
    UiServicesTest() {
        DataProviderFactories::Add<TutorialDataProvider, TriggerableMessageDataProvider>();
        StepFrames();  // The application manager starts updating after its first frame.
    }

    // Builds a key from a dotted path: the published model's name or entity id comes first, the
    // name of a model inside it second, as in "ActiveToast.Title" or "home.Sector".
    static UIDataKey Key(std::string_view path) { return UIDataKey::CreateDataKey(path).value(); }

    Ref<RecordingPanels> Panels = Services->Register<IUIPanelService>(Make<RecordingPanels>());
    // Tests put a transition into Open to act as a loading screen and clear it again to lift it.
    Ref<RecordingTransitions> Transitions =
        Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
};

TEST_F(UiServicesTest, TutorialsAskedForInOneFramePlayInTurn) {
    const auto tutorials = Make<TutorialService>(*Services);
    for (const char* name : {"a", "b", "c"}) Define<TutorialDefinitionData>(name)->HistoryEvent = name;
    // Asks for c twice in one frame. Had the second c been queued as well, it would still be
    // waiting after the loop below, and the next block would find c on show where it expects a.
    for (const char* name : {"a", "b", "c", "c"}) Actions->TriggerAction("TriggerTutorial", {name});
    tutorials->CancelTutorialWithName("a");
    // Asking only queues: nothing is on show until a frame has passed, so a can still be cancelled
    // here without ever having appeared.
    EXPECT_FALSE(tutorials->IsShowingTutorial());
    for (const char* name : {"b", "c"}) {
        StepFrames();
        EXPECT_TRUE(tutorials->IsShowingTutorial(name));
        // Stands in for what a real provider would do at the start of a tutorial; the panels
        // opened here belong to the running tutorial.
        tutorials->ShowPanels({name});
        EXPECT_TRUE(Panels->Open.Contains(name));
        // Ending b is what lets c start in the next frame; each pass of the loop therefore steps
        // first and ends last.
        tutorials->EndTutorial();
    }

    // A cancelled tutorial ends where it shows, and leaves the queue where it waits.
    for (const char* name : {"a", "b", "c"}) Actions->TriggerAction("TriggerTutorial", {name});
    StepFrames();
    ASSERT_TRUE(tutorials->IsShowingTutorial("a"));
    // Cancels the waiting one before the one on show. The effect on a is visible at once, without
    // a frame; that on c can only be seen after b has ended and nothing follows it.
    tutorials->CancelTutorial("c");
    tutorials->CancelTutorial("a");
    EXPECT_FALSE(tutorials->IsShowingTutorial("a"));
    StepFrames();
    EXPECT_TRUE(tutorials->IsShowingTutorial("b"));
    tutorials->EndTutorial();
    StepFrames();
    EXPECT_FALSE(tutorials->IsShowingTutorial()) << "c was cancelled while it waited";
    // EndTutorial has also closed the panels that ShowPanels opened for b and c in the first
    // round.
    EXPECT_TRUE(Panels->Open.IsEmpty());
    // Once the queue has run out, no data provider may stay published, even though the service
    // itself is still alive here.
    EXPECT_TRUE(Providers->AllProviders().empty());
}

/// One tutorial seen.
class SeenTutorials final : public IPlayerHistoryService {
public:
    void RecordPlayerHistoryEvent(PlayerHistoryEvent, const String&) override {}
    // Answers 1 for a single pair, the Tutorial event with the sub-key "seen", and 0 for any other
    // event or sub-key.
    int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent eventId, std::string_view subKey) const override {
        return eventId == PlayerHistoryEvent::Tutorial && subKey == "seen" ? 1 : 0;
    }
};

TEST_F(UiServicesTest, ASeenTutorialPlaysOnlyWhenAskedForAgainAndItsPanelsLoadAgainOnlyInAnotherOrder) {
    Services->Register<IPlayerHistoryService>(Make<SeenTutorials>());
    const auto tutorials = Make<TutorialService>(*Services);
    // The history is asked by HistoryEvent, not by the definition's name. Both are "seen" here,
    // which matches the one sub-key that SeenTutorials counts.
    Define<TutorialDefinitionData>("seen")->HistoryEvent = "seen";
    // The history holds one count for this tutorial, so the request is dropped: a frame later
    // nothing is on show. PlayTutorial below does not stop at that count.
    tutorials->PlayTutorialIfUnseen("seen");
    StepFrames();
    EXPECT_FALSE(tutorials->IsShowingTutorial());
    tutorials->PlayTutorial("seen", false);
    StepFrames();
    EXPECT_TRUE(tutorials->IsShowingTutorial("seen"));

    tutorials->ShowPanels({"Arrow", "Dialogue"});
    // The count of panel loads so far serves as the baseline: the same list leaves it unchanged,
    // while the same two names in the other order raise it by 2, one for each panel.
    const int loaded = Panels->Requests;
    tutorials->ShowPanels({"Arrow", "Dialogue"});
    EXPECT_EQ(Panels->Requests, loaded) << "the same panels in the same order stay";
    tutorials->ShowPanels({"Dialogue", "Arrow"});
    EXPECT_EQ(Panels->Requests, loaded + 2) << "another order loads them again";
    tutorials->EndTutorial();
    EXPECT_TRUE(Panels->Open.IsEmpty());

    // The name is set while no such object exists. The first lookup finds nothing and must not be
    // remembered as the answer, or the object created afterwards would never be found.
    tutorials->SetTutorialGameObjectName("BuildButton");
    EXPECT_FALSE(tutorials->GetTutorialGameObject());
    const auto button = Engine::SceneObject::Create("BuildButton");
    EXPECT_EQ(tutorials->GetTutorialGameObject(), button) << "looked for again once it exists";
}

TEST_F(UiServicesTest, AMessageEndsWithItsTimeOrOnLeavingTheSector) {
    // Registered and not just made, because TriggerableMessageDataProvider fetches the service by
    // interface to open the panel.
    const auto messages = Services->Register<ITriggerableMessageService>(Make<TriggerableMessageService>(*Services));
    const auto message = Define<TriggerableMessageData>("warning");
    message->Panel = "Warning";
    // One second on show: 0.9 s leaves the panel up, and the further 0.2 s make 1.1 s, which is
    // past the end.
    message->Duration = 1;
    messages->ShowMessage("warning", {});
    StepSeconds(0.9);
    EXPECT_TRUE(Panels->Open.Contains("Warning"));
    StepSeconds(0.2);
    EXPECT_TRUE(Panels->Open.IsEmpty());

    messages->ShowMessage("warning", {});
    // The sector is left before any frame has run since the message was asked for. Two frames on,
    // well within its duration of one second, no panel may be up, so it is the leaving and not the
    // time that ends it.
    messages->OnSectorLeft();
    StepFrames(2);
    EXPECT_TRUE(Panels->Open.IsEmpty());
}

TEST_F(UiServicesTest, TheSectorLookedAtSaysWhetherThePlayersFactionDefendsOrAttacksItsConflict) {
    const auto player = Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    // The sectors below carry the text key "sector_name" as their display name, so finding "Vega"
    // among the message's parameters proves that the name went through the localization table.
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services))
        ->LocalizedTextTable()
        .AddTable({{"sector_name", "Vega"}});
    const auto messages = Services->Register<ITriggerableMessageService>(Make<TriggerableMessageService>(*Services));
    // Each message opens a panel of its own name, which lets the test tell from the open panel
    // which message was chosen. The long duration keeps a message from timing out during the few
    // frames stepped here.
    for (const char* name : {"ConflictDefend", "ConflictAttack"}) {
        const auto message = Define<TriggerableMessageData>(name);
        message->Panel = name;
        message->Duration = 60;
    }
    // Makes a sector whose conflict is defended by "Dominion" in each case. Only the active flag
    // differs between sectors, so whether the player defends or attacks depends on the player's
    // own faction alone.
    const auto sector = [&](const char* id, bool active) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = active;
        summary->ConflictSummary->DefendingFaction = "Dominion";
        auto display = Make<UIDisplayData>();
        display->UIDisplayFields = Make<UIDisplayFieldsData>();
        display->UIDisplayFields->DisplayName = "sector_name";
        return Entities()->CreateEntity(EntityId(id), nullptr, {summary, display});
    };
    // Gives the first open panel, or "nothing" so that a failed comparison reads well. It does not
    // tell whether further panels are open behind the first.
    const auto shown = [&] { return Panels->Open.IsEmpty() ? String("nothing") : *Panels->Open.begin(); };

    // The player belongs to the defending faction, so entering an active sector must pick
    // ConflictDefend.
    player.As<LocalPlayerServiceDummy>()->SetPlayerFaction("Dominion");
    const auto looked = sector("looked", true), other = sector("other", true), calm = sector("calm", false);
    messages->OnSectorEntered(looked);
    StepFrames();
    EXPECT_EQ(shown(), "ConflictDefend");
    ASSERT_EQ(LastMessageParameters().size(), 1u);
    EXPECT_EQ(LastMessageParameters()[0].ToString(), "Vega") << "the sector's name, translated";
    messages->OnSectorConflictEnd(other);
    messages->ShowMessage("NoSuchMessage", {});
    StepFrames();
    EXPECT_EQ(shown(), "ConflictDefend") << "another sector's end, and a message without a template, change nothing";
    // The end of the conflict in the sector looked at closes the panel within the call; no frame
    // is stepped before the check.
    messages->OnSectorConflictEnd(looked);
    EXPECT_EQ(shown(), "nothing");

    // Changing sides after the first message shows that the faction is read when a conflict is
    // announced, not kept from the time the sector was entered: the same sector now gives
    // ConflictAttack.
    player.As<LocalPlayerServiceDummy>()->SetPlayerFaction("Insurgency");
    messages->OnSectorConflictStart(other);
    StepFrames();
    EXPECT_EQ(shown(), "nothing") << "not the sector looked at";
    messages->OnSectorConflictStart(looked);
    StepFrames();
    EXPECT_EQ(shown(), "ConflictAttack");
    // Entering another sector does not close the earlier message by itself. OnSectorLeft, the
    // conflict's end or the message's own time does that, and none of them has happened here.
    messages->OnSectorEntered(calm);
    StepFrames();
    EXPECT_EQ(shown(), "ConflictAttack") << "a sector without an active conflict shows nothing of its own";
}

TEST_F(UiServicesTest, ToastsWaitOutLoadingScreensAndShowByPriority) {
    // The chained assignment stores one settings object in the definition and keeps a reference to
    // the same object, so the display time set on the next line is the one the service reads.
    const auto settings = Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    settings->ToastDisplayTimeSeconds = 1;
    const auto toasts = Make<ToastService>(*Services);
    const auto title = [&] { return Providers->TryGetModel<StringModel>(Key("ActiveToast.Title"))->AsString(); };
    Transitions->Open.Add(TransitionId::BOOTFLOW);
    // The titles are the priorities, so the title on show tells which toast was picked. All three
    // are queued while the loading screen is up, so the first to show is chosen by priority, the
    // smallest number first, and not by arrival.
    for (int priority : {2, 0, 1}) toasts->QueueToast(fmt::format("{}", priority), "", "", priority, false);
    StepFrames();
    EXPECT_TRUE(Panels->Open.IsEmpty());

    Transitions->Open.Clear();
    StepFrames();
    EXPECT_EQ(title(), "0");
    // Completing the toast brings up the next within the same call: the title is already "1"
    // without a frame in between.
    EXPECT_TRUE(Providers->HandleDataAction(Key("ActiveToast"), "Complete"));
    EXPECT_EQ(title(), "1");

    // The screen comes up while "1" is on show. Three seconds are more than its one second, so "1"
    // runs out, but "2" has to wait until the screen is gone and only then starts its own time.
    Transitions->Open.Add(TransitionId::BOOTFLOW);
    StepSeconds(3);
    Transitions->Open.Clear();
    StepSeconds(0.5);
    EXPECT_EQ(title(), "2");
    EXPECT_TRUE(Panels->Open.Contains("ToastMenu"));
    // Together with the 0.5 s before, "2" has been up for about 1.1 s, past its one second. With
    // nothing left in the queue, the panel goes too.
    StepSeconds(0.6);
    EXPECT_TRUE(Panels->Open.IsEmpty());
    toasts->Dispose();
}

/// A toast that writes down when it starts and ends.
class LoggedToast final : public IToastDataObject {
public:
    // The log is borrowed: only its address is kept, so the vector must outlive any call that can
    // still start or end this toast.
    LoggedToast(String name, int priority, std::vector<String>& log)
        : m_name(std::move(name)), m_priority(priority), m_log(&log) {}

    // A smaller number is shown sooner; equal numbers keep the order in which they were queued.
    int Priority() const override { return m_priority; }
    String TitleLocalized() const override { return m_name; }
    String MessageLocalized() const override { return ""; }
    String Image() const override { return ""; }
    bool Emphasized() const override { return false; }
    void OnStartDisplaying() override { m_log->push_back("show " + m_name); }
    void OnDoneDisplaying() override { m_log->push_back("done " + m_name); }

private:
    String m_name;
    int m_priority;
    std::vector<String>* m_log;
};

TEST_F(UiServicesTest, AToastQueuedDuringAnotherWaitsItsTurnAndAClearedOneIsNotDone) {
    // Defining the same name again reaches the same definition, which is how the next line can set
    // a field of the settings stored here.
    Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    Define<ToastConstantsData>("shared_constants")->ToastSettings->ToastDisplayTimeSeconds = 1;
    const auto toasts = Make<ToastService>(*Services);
    std::vector<String> log;
    const auto queue = [&](const char* name, int priority) {
        toasts->QueueToast(Make<LoggedToast>(name, priority, log));
    };
    // With nothing on show, a toast starts inside QueueToast itself. So a goes first although d
    // has the smaller number: by the time d arrives, a is already up and is not interrupted.
    queue("a", 1);
    queue("b", 2);
    queue("c", 2);
    queue("d", 0);
    EXPECT_THAT(log, testing::ElementsAre("show a")) << "one at a time";
    // At about 1 s a ends and d, with priority 0, overtakes b and c, which were queued before it.
    StepSeconds(1.1);
    EXPECT_THAT(log, testing::ElementsAre("show a", "done a", "show d"));
    EXPECT_TRUE(Panels->Open.Contains("ToastMenu")) << "the panel stays up between them";
    // The clock now stands at about 3.1 s: d ran out at about 2 s, b at about 3 s, and c has just
    // started. b comes before c only because it was queued earlier, both having priority 2.
    StepSeconds(2.0);
    EXPECT_THAT(log, testing::ElementsAre("show a", "done a", "show d", "done d", "show b", "done b", "show c"))
        << "equal priorities keep their order";
    StepSeconds(1.0);
    EXPECT_TRUE(Panels->Open.IsEmpty());
    EXPECT_FALSE(Panels->HiddenAtOnce) << "the last one's end hides the panel with its animation";

    // Nothing is on show any more, so e starts at once and writes "show e". The log is emptied
    // afterwards so that only the effects of Clear can appear in it.
    queue("e", 5);
    log.clear();
    toasts->Clear();
    EXPECT_TRUE(log.empty()) << "a cleared toast is not done";
    EXPECT_TRUE(Panels->Open.IsEmpty());
    EXPECT_TRUE(Panels->HiddenAtOnce);
    // Longer than the display time of one second, so a timer left over from e would betray itself
    // by a late "done e" in the log.
    StepSeconds(2);
    EXPECT_TRUE(log.empty());
    toasts->Dispose();
}

// The toast service makes one model of the toasted mail, of the mail model's class, and publishes it as "MailToast".
TEST_F(UiServicesTest, AToastedMailIsShownThroughTheOneMailModelThatTheToastServicePublishes) {
    RegisterScreenTypes();
    Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
    Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    const auto toasts = Make<ToastService>(*Services);
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("MailToast"))) << "made with the first toasted mail";
    // Delivers one mail as an entity with the mail and its layout, wrapped for the toast queue.
    // The latest possible expiry keeps the mail from running out. No requests object is passed, as
    // nothing here checks which mails are received.
    const auto deliver = [&](const char* id) {
        auto mail = Make<MailData>();
        mail->ExpiresAt = std::numeric_limits<int64_t>::max();
        auto layout = Make<MailLayoutData>();
        layout->ToastLayout = Make<ToastLayoutData>();
        const auto entity = Entities()->CreateEntity(EntityId(id), nullptr, {mail, layout});
        toasts->QueueToast(Make<MailEntityUIWrapper>(*Services, entity, nullptr));
    };
    deliver("first");
    // The model is there right after the first delivery, without a frame, because the first toast
    // shows as it is queued.
    const auto model = Providers->TryGetModel<MailEntityModel>(Key("MailToast"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Name(), "MailToast");
    EXPECT_EQ(model->DataPath().ToString(), "MailToast") << "its widgets bind below that key";
    deliver("second");
    EXPECT_EQ(Providers->TryGetModel<MailEntityModel>(Key("MailToast")), model) << "every toast shows through it";
    // Two mails have been toasted by now, yet the published list may hold the name only once; a
    // second model under the same name would make lookups by key ambiguous.
    const auto published = toasts->GetAllModels(false);
    EXPECT_EQ(std::ranges::count_if(published, [](const Ref<ModelBase>& each) { return each->Name() == "MailToast"; }),
              1);
    toasts->Dispose();
}

TEST_F(UiServicesTest, AMailToastIsEmphasizedUpToTheHighPriorityThreshold) {
    RegisterScreenTypes();
    Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
    const auto settings = Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    // The threshold belongs to the emphasized side: with 1, a mail of priority 1 is emphasized and
    // one of priority 2 is not, since smaller numbers are more urgent.
    settings->HighPriorityThreshold = 1;
    const auto toasts = Make<ToastService>(*Services);
    const auto deliver = [&](const char* id, int priority) {
        auto mail = Make<MailData>();
        mail->ExpiresAt = std::numeric_limits<int64_t>::max();
        auto layout = Make<MailLayoutData>();
        layout->ToastLayout = Make<ToastLayoutData>();
        layout->ToastLayout->Priority = priority;
        const auto entity = Entities()->CreateEntity(EntityId(id), nullptr, {mail, layout});
        // Completing a toast marks its mail as received through this object, so a recording one is
        // passed where a toast is completed.
        toasts->QueueToast(Make<MailEntityUIWrapper>(*Services, entity, Make<RecordingMailRequests>()));
    };
    const auto isEmphasized = [&] {
        return Providers->TryGetModel<BoolModel>(Key("ActiveToast.IsEmphasized"))->AsBool();
    };
    // The less urgent mail has to come first. It takes the screen as it is queued, which leaves
    // the urgent one waiting; the other way round, the first check would already see an emphasized
    // toast.
    deliver("minor", 2);
    deliver("major", 1);
    EXPECT_FALSE(isEmphasized());
    EXPECT_TRUE(Providers->HandleDataAction(Key("ActiveToast"), "Complete"));
    EXPECT_TRUE(isEmphasized());
    toasts->Dispose();
}

TEST_F(UiServicesTest, AMailToastIsToldToTelemetryAsItArrivesShowsAndIsTappedAndItsMailIsThenReceived) {
    RegisterScreenTypes();
    Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
    Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    // No time is stepped in this test, so a toast cannot run out by itself: each change below
    // comes from a delivery or from the "Complete" action.
    Define<ToastConstantsData>("shared_constants")->ToastSettings->ToastDisplayTimeSeconds = 5;
    const auto toasts = Make<ToastService>(*Services);
    const auto mails = Make<RecordingMailRequests>();
    // Started before the first delivery, so that the recorded statuses cover the toasts from their
    // arrival on.
    const auto telemetry = TelemetryRecorder::Start("message_toast");
    // The flag leaves out the toast's layout and so makes the one kind of mail that must be
    // refused.
    const auto deliver = [&](const char* id, bool withToastLayout = true) {
        auto mail = Make<MailData>();
        mail->ExpiresAt = std::numeric_limits<int64_t>::max();
        auto layout = Make<MailLayoutData>();
        if (withToastLayout) layout->ToastLayout = Make<ToastLayoutData>();
        const auto entity = Entities()->CreateEntity(EntityId(id), nullptr, {mail, layout});
        toasts->QueueToast(Make<MailEntityUIWrapper>(*Services, entity, mails));
    };
    deliver("first");
    deliver("second");
    // A toast is queued before it is told as received, and the first one shows as it is queued.
    EXPECT_THAT(telemetry->Statuses, testing::ElementsAre("impression", "received", "received"));

    // One action has three effects, in this order for the telemetry: the first toast counts as
    // clicked, its mail is sent off as received, and the second toast shows and adds its own
    // impression.
    EXPECT_TRUE(Providers->HandleDataAction(Key("ActiveToast"), "Complete"));
    EXPECT_THAT(mails->Received, testing::ElementsAre("first"));
    EXPECT_THAT(telemetry->Statuses, testing::ElementsAre("impression", "received", "received", "click", "impression"))
        << "the next one shows at once";

    // The refusal must come before anything is told to telemetry: the count of statuses stays at 5
    // afterwards. Reaching the line after the delivery is itself the failure, as the exception
    // would have skipped it.
    try {
        deliver("plain", false);
        ADD_FAILURE() << "a mail without a toast's layout was toasted";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Attempting to show a mail toast without toast layout data.");
    }
    EXPECT_EQ(telemetry->Statuses.size(), 5u);
    toasts->Dispose();
}

/// Notes the names of the interface sounds that are posted.
class ToastSounds final : public QuietAudio {
public:
    // Only the name is kept, in posting order, so the list also shows the order in which toasts
    // came up.
    void PostEventForUI(const Ref<IBraskSound>& sound) override { Posted.push_back(sound->SoundName); }
    // Makes a sound on each call that carries just the name asked for. PostEventForUI reads that
    // name back, so the test sees exactly which name the service requested.
    Ref<IBraskSound> GetBraskSound(std::string_view name) const override {
        auto sound = Make<BraskSound>();
        sound->SoundName = String(name);
        return sound;
    }
    std::vector<String> Posted;
};

// Each toast sounds as its priority asks as it shows. A mail that goes away takes its queued toast with it: the toast
// never shows and its mail is not marked received; the one on screen stays until its time is up.
TEST_F(UiServicesTest, AToastSoundsItsPriorityAndAMailThatGoesAwayTakesItsQueuedToastWithIt) {
    RegisterScreenTypes();
    Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
    const auto audio = Services->Register<IAudioService>(Make<ToastSounds>());
    Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    Define<ToastConstantsData>("shared_constants")->ToastSettings->ToastDisplayTimeSeconds = 1;
    const auto toasts = Make<ToastService>(*Services);
    // 4 takes the empty screen, then the queue gives 0, 1, 2 and 3. The names expected below
    // follow from that: default for 4 and for 0, low for 1, medium for 2, high for 3. The sound's
    // scale thus runs against the order of showing, in which smaller numbers come first.
    for (int priority : {4, 3, 2, 1, 0}) toasts->QueueToast("", "", "", priority, false);
    // Five toasts of one second each need about 5 s, so the screen is free again when the mails
    // are queued.
    StepSeconds(5.5);
    EXPECT_THAT(audio->Posted, testing::ElementsAre("Play_UI_Toast_Priority_default", "Play_UI_Toast_Priority_default",
                                                    "Play_UI_Toast_Priority_low", "Play_UI_Toast_Priority_medium",
                                                    "Play_UI_Toast_Priority_high"))
        << "4 shows as it is queued, then 0 to 3";

    const auto mails = Make<RecordingMailRequests>();
    // The wrappers are kept because RemoveToast is given the very object that was queued.
    std::vector<Ref<MailEntityUIWrapper>> wrappers;
    for (const char* id : {"shown", "gone", "kept"}) {
        auto mail = Make<MailData>();
        mail->ExpiresAt = std::numeric_limits<int64_t>::max();
        auto layout = Make<MailLayoutData>();
        layout->ToastLayout = Make<ToastLayoutData>();
        const auto entity = Entities()->CreateEntity(EntityId(id), nullptr, {mail, layout});
        wrappers.push_back(Make<MailEntityUIWrapper>(*Services, entity, mails));
        toasts->QueueToast(wrappers.back());
    }
    // "shown" took the screen when it was queued, so "gone" is still waiting at this point and can
    // be taken out without ever appearing.
    toasts->RemoveToast(wrappers[1]);
    std::vector<String> shown;
    // Watches the shared mail model frame by frame, long enough for two toasts of one second each
    // to come and go.
    for (int frame = 0; frame < 200; ++frame) {
        StepFrames();
        const auto model = Providers->TryGetModel<MailEntityModel>(Key("MailToast"));
        // The model may not exist or may have no entity, so both are checked before the id is
        // read; the empty id is then skipped.
        const String id = model && model->Entity() ? model->Entity()->UniqueId().Id() : String();
        // Adds an id only when it differs from the last one, so a toast that stays up over many
        // frames gives one entry and not one for each frame.
        if (!id.IsNullOrEmpty() && (shown.empty() || shown.back() != id)) shown.push_back(id);
    }
    EXPECT_THAT(shown, testing::ElementsAre("shown", "kept"));
    // Nobody tapped these toasts: a mail is marked received when its toast runs out as well, not
    // only on "Complete".
    EXPECT_THAT(mails->Received, testing::ElementsAre("shown", "kept")) << "the mail that went away is not received";

    // The screen is free now, so this toast starts at once. Removing it affects only what waits in
    // the queue; the toast itself keeps its second and the panel closes after that.
    toasts->QueueToast(wrappers[1]);
    toasts->RemoveToast(wrappers[1]);
    EXPECT_TRUE(Panels->Open.Contains("ToastMenu")) << "the one on screen stays until its time is up";
    StepSeconds(1.5);
    EXPECT_TRUE(Panels->Open.IsEmpty());
    toasts->Dispose();
}

TEST_F(UiServicesTest, SharedModelsOutliveTheirLastProxyByTheGracePeriod) {
    // Without an application manager nothing calls the clean-up on its own, so the test can call
    // it with frame numbers of its choice.
    const auto shared = Make<SharedModelService>(nullptr, *Services);
    const EntityId id = Entities()->CreateEntity()->UniqueId();
    // Both proxies ask for the same type and id and get one shared model. Its name comes from the
    // proxy that caused it to be made, hence "Shared_First" for the second as well.
    const auto first = shared->GetEntityModelProxy<EntityModel>("First", id);
    const auto second = shared->GetEntityModelProxy<EntityModel>("Second", id);
    // This plain reference does not count as use: only proxies keep a shared model alive, and the
    // model is disposed below while the test still holds it.
    const auto model = first->ReferencedModel();
    EXPECT_EQ(model, second->ReferencedModel());
    EXPECT_EQ(model->Name(), "Shared_First");

    first->Dispose();
    // Points the existing second proxy at the empty id. With the first proxy disposed, the
    // entity's model has now lost its last user and its grace period begins.
    shared->GetEntityModelProxy<EntityModel>(EntityId::Empty, second);
    EXPECT_EQ(second->ReferencedModel()->Name(), "Shared_EmptyEntityModel");
    // The period must be exceeded, not just reached: 1800 frames after the last use the model
    // stays, at 1801 it goes.
    shared->CleanUpUnreferencedModels(shared->GetFrameCount() + 1800);
    EXPECT_FALSE(model->IsDisposed());
    shared->CleanUpUnreferencedModels(shared->GetFrameCount() + 1801);
    EXPECT_TRUE(model->IsDisposed());

    // No model factory answers to this class name in this test, and asking for such a model throws
    // instead of returning an empty proxy.
    EXPECT_THROW(shared->GetEntityModelProxy("PlayerBuffModel", EntityId::Empty, second), KeyNotFoundError);
    shared->Reset();
}

/// Shared models on a clock of the test's own.
class SteppedSharedModels final : public SharedModelService {
public:
    using SharedModelService::SharedModelService;

    // A fixed step makes the timed clean-up countable in frames: 16 frames give 9.6 s, 17 give
    // 10.2 s, so a ten-second interval is first exceeded on the 17th.
    float GetDeltaTime() const override { return 0.6f; }
    int GetFrameCount() const override { return Frame; }
    // Notes the engine's real frame number and not the argument, because the argument comes from
    // Frame, which stands still while frames are stepped. The real clean-up then runs as usual.
    void CleanUpUnreferencedModels(int currentFrame, int gracePeriodFrames) override {
        CleanUps.push_back(Engine::Time::FrameNumber());
        SharedModelService::CleanUpUnreferencedModels(currentFrame, gracePeriodFrames);
    }

    int Frame = 0;
    std::vector<int> CleanUps;
};

TEST_F(UiServicesTest, AnEntitysModelGoesWithItsEntityAndUnusedOnesOnALowMemoryWarningOrEveryTenSeconds) {
    // Only the lifetime of these models matters here, so a plain BoolModel serves for both
    // classes.
    for (const char* modelClass : {"PlayerModel", "CommanderSlotModel"}) {
        ModelFactories<EntityId>::Add(modelClass,
                                      [](IServiceContext&, String name, EntityId) { return Make<BoolModel>(name); });
    }
    // Given the application manager, unlike in the other tests, so that the service is updated
    // with each stepped frame and can run its timed clean-up.
    const auto shared = Make<SteppedSharedModels>(ApplicationManager::Instance(), *Services);
    const auto fleet = Entities()->CreateEntity();
    const auto first = shared->GetEntityModelProxy<EntityModel>("First", fleet->UniqueId());
    // Same entity, other model class: the cache keeps one entry for each pair of class and id, so
    // two entries result.
    const auto asOther = shared->GetEntityModelProxy("PlayerBuffTableModel", fleet->UniqueId(), Make<ProxyModel>("B"));
    const auto model = first->ReferencedModel();
    EXPECT_NE(asOther->ReferencedModel(), model) << "each type of model has its own";
    EXPECT_EQ(shared->NumCachedEntries(), 2);

    // Destruction is only queued here and happens in the Update that follows. It disposes the
    // entity's models and their proxies at once, without any grace period.
    Entities()->QueueDestroy(fleet);
    Entities()->Update();
    EXPECT_TRUE(model->IsDisposed()) << "though a screen still shows it";
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(shared->NumCachedEntries(), 0);

    const auto held = shared->GetCommanderSlotModelProxy("Slot", EntityId("c1"));
    const auto unitModel = held->ReferencedModel();
    const auto player = shared->GetPlayerModelProxy("Player", EntityId("p1"));
    const auto playerModel = player->ReferencedModel();
    held->Dispose();
    player->Dispose();
    // Puts the test's clock on the engine's current frame, the one in which both proxies were
    // disposed. The first warning thus finds an age of 0 and keeps the player's model; after one
    // more frame the age is 1 and the model goes, as with a grace period of 0.
    shared->Frame = Engine::Time::FrameNumber();
    MemoryUtils::TriggerLowMemory();
    EXPECT_FALSE(playerModel->IsDisposed()) << "its last proxy went in this very frame";
    ++shared->Frame;
    MemoryUtils::TriggerLowMemory();
    EXPECT_TRUE(playerModel->IsDisposed());
    EXPECT_FALSE(unitModel->IsDisposed()) << "slot models stay until the game state is left";

    shared->CleanUps.clear();
    // 85 frames are five times 17, so exactly five timed clean-ups fall into them, wherever in its
    // interval the timer stood at the start.
    StepFrames(85);
    ASSERT_EQ(shared->CleanUps.size(), 5u);
    for (size_t i = 1; i < shared->CleanUps.size(); ++i) {
        EXPECT_EQ(shared->CleanUps[i] - shared->CleanUps[i - 1], 17) << "10.2 s each: the count starts again from 0";
    }
    // Reset also drops the slot models, which neither the warnings nor the timed clean-ups above
    // have touched.
    shared->Reset();
    EXPECT_TRUE(unitModel->IsDisposed());
}

/// An alliance or player model that keeps what the shared model service tells it.
class ToldModel final : public ModelBase, public ISharedAllianceModel, public ISharedPlayerModel {
public:
    // Serves both factories below: an alliance passes its name at creation, while a player starts
    // with the default and gets its text from the first summary.
    explicit ToldModel(String name, String allianceName = {})
        : ModelBase(std::move(name)), Told(std::move(allianceName)) {}

    void SetAllianceName(const String& name) override { Told = name; }
    void SetAllianceSummaryData(const Ref<AllianceSummaryData>&) override {}
    void SetAllianceDetailsData(const Ref<AllianceDetailsData>&) override {}
    void UpdateWithLocalPlayerAllianceApplications() override {}
    void FetchCoalitionDetailsIfNeeded(bool) override {}
    // Replaces the text on each call, whatever it held before. The summary is read directly, so it
    // must not be null.
    void SetPlayerSummaryData(const EntityId&, const Ref<PlayerSummaryContentsData>& summary) override {
        Told = summary->DisplayName;
    }

    String Told;
};

TEST_F(UiServicesTest, AnAllianceKeepsItsNameUnlessANewOneIsGivenAndAPlayerTakesEverySummary) {
    // Alliance factories take the alliance's name as an extra argument after the id, player
    // factories only the id, so the two are registered under different factory types.
    ModelFactories<EntityId, String>::Add(
        "AllianceModel",
        [](IServiceContext&, String name, EntityId, String alliance) { return Make<ToldModel>(name, alliance); });
    ModelFactories<EntityId>::Add("PlayerModel",
                                  [](IServiceContext&, String name, EntityId) { return Make<ToldModel>(name); });
    const auto shared = Make<SharedModelService>(nullptr, *Services);
    const auto told = [](const Ref<ProxyModel>& proxy) { return proxy->ReferencedModel().CastTo<ToldModel>()->Told; };
    const EntityId alliance("a1");
    // This proxy is held to the end, so the alliance's model stays in use while the later ones are
    // dropped as soon as they have been read.
    const auto first = shared->GetAllianceModelProxy("First", alliance, "Wolves");
    EXPECT_EQ(first->ReferencedModel()->Name(), "Shared_First");
    EXPECT_EQ(told(shared->GetAllianceModelProxy("Second", alliance)), "Wolves");
    EXPECT_EQ(told(shared->GetAllianceModelProxy("Third", alliance, "")), "Wolves");
    // The model is cached by now, so the new name reaches it through SetAllianceName, and the
    // first proxy shows it too.
    EXPECT_EQ(told(shared->GetAllianceModelProxy("Fourth", alliance, "Hounds")), "Hounds");
    EXPECT_EQ(told(first), "Hounds") << "one model for all";

    const auto summary = [](const char* name) {
        auto contents = Make<PlayerSummaryContentsData>();
        contents->DisplayName = name;
        return contents;
    };
    const auto player = shared->GetPlayerModelProxy("Player", EntityId("p1"), summary("Ann"));
    EXPECT_EQ(told(player), "Ann");
    // The returned proxy is dropped on purpose: the call matters only for its summary, which goes
    // to the cached model that the earlier proxy refers to.
    shared->GetPlayerModelProxy("Again", EntityId("p1"), summary("Anna"));
    EXPECT_EQ(told(player), "Anna") << "a cached player takes the newer summary";
    shared->Reset();
}

TEST_F(UiServicesTest, AnEntityHasItsModelsWhileAnyWidgetRefersToIt) {
    ModelFactories<>::Add("SectorModel",
                          [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    // The service below is given nothing but the service context, so the shared models have to be
    // registered there before it is made.
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto service = Make<EntitySpecificUiDataProviderService>(*Services);
    const EntityId id("home");
    // The sector's summary is what earns this entity a "Sector" model; without it, adding the id
    // would publish none.
    Entities()->CreateEntity(id)->AddData<SectorSummaryData>();
    const UIDataKey key = Key("home.Sector");
    // One collection of every entity's models is published, each entity's under its id.
    const auto published = std::ranges::find_if(Providers->AllProviders(), [](const Ref<IUIDataProvider>& provider) {
        const auto model = provider.As<ModelBase>();
        return model && model->Name() == "EntitySpecificDataProvider";
    });
    // The iterator is dereferenced next, so the test has to stop here if the collection was not
    // found.
    ASSERT_NE(published, Providers->AllProviders().end());
    const auto collection = published->As<ModelBase>();
    // Ids are counted: two adds and one removal leave one user, so the models stay. The second
    // removal reaches zero and takes away both the model and the entity's entry in the collection.
    // A third has nothing left to remove and throws.
    service->AddEntityId(id);
    service->AddEntityId(id);
    service->RemoveEntityId(id);
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(key));
    EXPECT_TRUE(collection->TryGetModel<ModelBase>("home"));
    service->RemoveEntityId(id);
    EXPECT_FALSE(Providers->TryGetModel<EntityModel>(key));
    EXPECT_FALSE(collection->TryGetModel<ModelBase>("home"));
    EXPECT_THROW(service->RemoveEntityId(id), InvalidOperationError);
    shared->Reset();
}

// A fleet has its "Fleet" under its id; a fleet group its "FleetGroup" only once both of its summaries are there.
TEST_F(UiServicesTest, AFleetHasItsModelAndAFleetGroupOnlyWithBothItsSummaries) {
    for (const char* model : {"FleetModel", "FleetGroupModel"})
        ModelFactories<>::Add(model,
                              [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto service = Make<EntitySpecificUiDataProviderService>(*Services);
    Entities()->CreateEntity(EntityId("fleet"))->AddData<FleetSummaryData>();
    // The displayed summaries are built from this one, so the data itself is alike and the cases
    // differ only in which components an entity carries.
    const auto summary = Make<FleetGroupSummaryData>();
    Entities()->CreateEntity(EntityId("group"), nullptr, {summary, Make<FleetGroupDisplayedSummaryData>(*summary)});
    Entities()->CreateEntity(EntityId("displayed"), nullptr, {Make<FleetGroupDisplayedSummaryData>(*summary)});
    Entities()->CreateEntity(EntityId("summed"), nullptr, {Make<FleetGroupSummaryData>()});
    // Pairs each id with the models it must have. The last two entities carry only one of the
    // group's two summaries each and so must get nothing.
    const std::vector<std::pair<const char*, std::vector<const char*>>> cases{
        {"fleet", {"Fleet"}}, {"group", {"FleetGroup"}}, {"displayed", {}}, {"summed", {}}};
    for (const auto& [id, expected] : cases) {
        service->AddEntityId(EntityId(id));
        for (const char* name : {"Fleet", "FleetGroup"}) {
            // The search is made with a string_view so that the text is compared; with a plain
            // const char* it would compare pointers.
            const bool has = std::ranges::find(expected, std::string_view(name)) != expected.end();
            EXPECT_EQ(Providers->TryGetModel<EntityModel>(Key(fmt::format("{}.{}", id, name))) != nullptr, has)
                << id << " " << name;
        }
        service->RemoveEntityId(EntityId(id));
    }
    shared->Reset();
}

/// Has a model for every entity: a text of its id.
class EveryEntitysTag final : public IEntitySpecificDataProvider {
public:
    String ModelName() const override { return "Tag"; }
    // Puts the entity's id into the model, so a test can tell from the value that each entity got
    // its own model and not a shared one.
    Ref<ModelBase> CreateModel(IServiceContext&, const EntityId& entityId) override {
        return Make<StringModel>("Tag", entityId.Id());
    }
    // Interested without looking at the entity, so even "rock", which starts without any data,
    // gets a model from this provider.
    bool IsInterestedIn(IServiceContext&, const RuntimeEntityRef&) override { return true; }
};

// Each provider is asked about an entity when its id comes, and a provider added later about every entity shown; one
// that is taken away takes its models from every entity. An entity that gains a sector's summary afterwards still has
// no "Sector": interest is asked only then.
TEST_F(UiServicesTest, AProviderIsAskedOfEachEntityAsItComesAndTakesItsModelsAsItGoes) {
    ModelFactories<>::Add("SectorModel",
                          [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto service = Make<EntitySpecificUiDataProviderService>(*Services);
    Entities()->CreateEntity(EntityId("home"))->AddData<SectorSummaryData>();
    const auto rock = Entities()->CreateEntity(EntityId("rock"));
    // This is the moment at which each entity's data decides: "home" has a sector's summary and
    // gets its model, "rock" has none yet.
    for (const char* id : {"home", "rock"}) service->AddEntityId(EntityId(id));
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(Key("home.Sector")));
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("rock.Sector"))) << "no sector's summary";
    rock->AddData<SectorSummaryData>();
    Entities()->Update();
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("rock.Sector"))) << "asked when the id came, not since";

    const auto tags = Make<EveryEntitysTag>();
    // Both ids are already shown, so the new provider has to be asked about them right away and
    // not only about ids that come later.
    service->AddDataProvider(tags);
    EXPECT_EQ(Providers->TryGetModel<PrimitiveModel>(Key("home.Tag"))->AsString(), "home");
    EXPECT_EQ(Providers->TryGetModel<PrimitiveModel>(Key("rock.Tag"))->AsString(), "rock");
    // Takes the same object that was added. Both ids stay registered, so only the provider's own
    // models may vanish.
    service->RemoveDataProvider(tags);
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("home.Tag")));
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("rock.Tag")));
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(Key("home.Sector"))) << "the others' models stay";
    for (const char* id : {"home", "rock"}) service->RemoveEntityId(EntityId(id));
    shared->Reset();
}

// A world object's container takes its entity's id as its key and keeps that entity's models published while it
// shows it; two objects that show one entity share them until both are gone.
TEST_F(UiServicesTest, AnEntitysObjectBindsUnderItsIdAndKeepsItsModelsWhileItShowsIt) {
    ModelFactories<>::Add("SectorModel",
                          [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    // Registered by interface, because the binding components find it through the service context
    // they are given.
    const auto service =
        Services->Register<IEntitySpecificUiDataProviderService>(Make<EntitySpecificUiDataProviderService>(*Services));
    const EntityId home("home");
    const EntityId away("away");
    for (const auto& id : {home, away}) Entities()->CreateEntity(id)->AddData<SectorSummaryData>();
    // Gives an object that shows the entity. It is inactive while the component is added, so that
    // the component is not enabled before its services and its entity are set; the frame after
    // activation lets it take up its work.
    const auto show = [&](const EntityId& id) {
        const auto object = Engine::SceneObject::Create("Node");
        object->SetActive(false);
        const auto component = object->AddComponent<EntityComponentRelativeBindingComponent>();
        component->SetServices(*Services);
        component->Entity = Entities()->GetEntity(id);
        object->SetActive(true);
        StepFrames(1);
        return component;
    };

    const auto first = show(home);
    auto container = first->GetBindingContainerImplementation();
    EXPECT_TRUE(container->IsBindingPermitted());
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "home");
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(Key("home.Sector")));
    const auto second = show(home);
    // Destroyed at once and not at the end of a frame, so the check can follow directly. The count
    // for "home" falls from 2 to 1.
    Engine::DestroyNow(first->GetSceneObject());
    EXPECT_TRUE(service->EntityIdExists(home)) << "the second still shows it";

    // After a change of Entity the container is asked for again before anything is checked; count
    // on the new id, the new key and the release of the old id only after that call.
    second->Entity = Entities()->GetEntity(away);
    container = second->GetBindingContainerImplementation();
    EXPECT_FALSE(service->EntityIdExists(home));
    EXPECT_TRUE(service->EntityIdExists(away));
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "away");
    EXPECT_TRUE(container->IsBindingPermitted());
    // Here the container obtained earlier is enough: its permission follows the object's active
    // state without asking for it anew.
    second->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(container->IsBindingPermitted()) << "disabled";
    second->GetSceneObject()->SetActive(true);
    EXPECT_TRUE(container->IsBindingPermitted());
    second->Entity = nullptr;
    EXPECT_FALSE(second->GetBindingContainerImplementation()->IsBindingPermitted()) << "no entity";
    second->Entity = Entities()->GetEntity(away);
    Engine::DestroyNow(second->GetSceneObject());
    EXPECT_FALSE(service->EntityIdExists(away));

    // A label below an entity's object binds under the id of the nearest entity above it, and without one stays off.
    const auto label = Engine::SceneObject::Create("Label");
    const auto byId = label->AddComponent<EntityIdRelativeBindingComponent>();
    StepFrames(1);
    EXPECT_FALSE(byId->GetBindingContainerImplementation()->IsBindingPermitted()) << "no entity above";
    const auto node = show(home);
    // The label found no entity while it stood alone. Moved below the node, it has to look upwards
    // again, which happens when its container is asked for.
    label->SetParent(node->GetSceneObject());
    container = byId->GetBindingContainerImplementation();
    EXPECT_TRUE(container->IsBindingPermitted());
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "home");
    // Changes only the node's entity. The label takes its prefix from the node, so it must move
    // from "home" to "away" without being told.
    node->Entity = Entities()->GetEntity(away);
    container = byId->GetBindingContainerImplementation();
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "away");
    // Called for its effect alone: the label has already let go of "home", and this makes the node
    // do the same, so that no user of that id is left.
    node->GetBindingContainerImplementation();
    EXPECT_FALSE(service->EntityIdExists(home)) << "both let it go";
    // The label held "away" on its own account, so destroying it lowers the count to 1, and the
    // node's hold keeps the models published.
    Engine::DestroyNow(label);
    EXPECT_TRUE(service->EntityIdExists(away)) << "the node still shows it";
    Engine::DestroyNow(node->GetSceneObject());
    EXPECT_FALSE(service->EntityIdExists(away));
    shared->Reset();
}

TEST_F(UiServicesTest, OnlyTheSelectedEntityIsMarked) {
    const auto selection = Make<EntitySelectionService>(*Services);
    int changes = 0;
    std::pair<Ref<RuntimeEntity>, Ref<RuntimeEntity>> last;
    selection->EntitySelectionChanged.Add([&](const auto& previous, const auto& current) {
        ++changes;
        last = {previous, current};
    });
    const auto entity = Entities()->CreateEntity();
    selection->SetSelectedEntity(entity);
    // Selecting the selected entity again must not raise the event. The final count of 3 stands
    // for the first selection, the change to the other entity and the deselection.
    selection->SetSelectedEntity(entity);
    EXPECT_TRUE(entity->ContainsData<SelectedInstanceData>());
    const auto other = Entities()->CreateEntity();
    // The mark moves: it is taken from the previous entity as the new one gets it, and the event
    // names both, previous first.
    selection->SetSelectedEntity(other);
    EXPECT_FALSE(entity->ContainsData<SelectedInstanceData>());
    EXPECT_EQ(last, std::pair(entity, other));
    // The service listens to this action itself. The event then carries an empty reference as the
    // current entity.
    Actions->TriggerAction("DeselectEntity");
    EXPECT_FALSE(other->ContainsData<SelectedInstanceData>());
    EXPECT_EQ(last, std::pair(other, Ref<RuntimeEntity>()));
    EXPECT_EQ(changes, 3);
}

// The overview is toggled once: its action then waits until the sector's state, done with the change, takes toggles
// again, and no toggle goes while a loading screen is up.
TEST_F(UiServicesTest, TheOverviewTogglesOnceUntilItsActionIsValidAgainAndNeverUnderALoadingScreen) {
    const auto transitions = Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    const auto overview = Make<OverviewService>(*Services);
    int toggles = 0;
    // Counts the action as it arrives at a listener, so a toggle that the service swallows is not
    // counted.
    Actions->AddActionListener("ToggleOverview", [&](auto, auto&) { ++toggles; });

    overview->ToggleOverview();
    overview->ToggleOverview();
    EXPECT_EQ(toggles, 1) << "the second waits for the first";
    EXPECT_FALSE(overview->CanToggleOverview());
    // Plays the part of the sector's state, which makes the action valid again once the change is
    // done. From here on only the loading screen can hold a toggle back.
    Actions->SetActionContext("ToggleOverview", ActionContextValue::Valid);
    transitions->RegisterLoadingScreenRequest(TransitionId::VIEW_SERVICE_LOADING, nullptr);
    overview->ToggleOverview();
    EXPECT_EQ(toggles, 1) << "a loading screen is up";
    transitions->UnregisterLoadingScreenRequest(TransitionId::VIEW_SERVICE_LOADING);
    overview->ToggleOverview();
    EXPECT_EQ(toggles, 2);
}

// Going to a planet asks first; the yes closes the menu and follows the link to the planet's inspection in its sector,
// the no goes nowhere.
TEST_F(UiServicesTest, GoingToASpaceNodeAsksFirstThenClosesTheMenuAndFollowsItsLink) {
    const auto popups = Services->Register<IUIPopupService>(Make<RecordingPopups>());
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>());
    const auto links = Services->Register<INavigationFlowService>(Make<RecordingLinks>());
    // Presses each of the two buttons on a box of its own. Both runs together leave one closing
    // request and one link, so exactly one of the answers goes anywhere.
    for (const int button : {1, 0}) {
        GoToUtils::GoToSpaceNodeWithConfirmation(*Services, "sec_7", "planet_3", "Go?", "To Planet 3");
        // Must hold in the second pass as well, so pressing a button has to close its box.
        ASSERT_EQ(popups->Open.Count(), 1);
        EXPECT_EQ(popups->Front().Message.Text, "To Planet 3");
        popups->Press(button);
    }
    EXPECT_EQ(navigation->Requests, std::vector<String>{"global_menu_close"});
    // The link carries both ids that were passed in: the sector's as the target and the planet's
    // as the point to inspect there.
    EXPECT_EQ(links->Links, std::vector<String>{"goto://sector/sectorId=sec_7/PoiInspection/poiId=planet_3"});

    // The other faction's capital sector, and each planet of it, is not gone to: the box says why, in place of the
    // question, and its button leads nowhere.
    const auto player = Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    player.As<LocalPlayerServiceDummy>()->SetPlayerFaction("Insurgency");
    // The title has a placeholder for the sector's name, which is itself a text key. "{0} is
    // closed" becomes "Vega is closed" only if the name is translated before it is filled in.
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services))
        ->LocalizedTextTable()
        .AddTable({{"sector_name", "Vega"},
                   {"txt_galaxy_sector_closed_title", "{0} is closed"},
                   {"txt_galaxy_sector_closed", "Only its own may enter."}});
    auto closed = Make<SectorDefinitionData>();
    // RestrictedFaction names the faction that is kept out, not the one let in: the player is of
    // "Insurgency", and the sector is closed to that player.
    closed->RestrictedFaction = "Insurgency";
    auto display = Make<UIDisplayData>();
    display->UIDisplayFields = Make<UIDisplayFieldsData>();
    display->UIDisplayFields->DisplayName = "sector_name";
    // The id has to match the one passed to GoToUtils below, as the sector's restriction and name
    // are found through its entity.
    Entities()->CreateEntity(EntityId("sec_9"), nullptr, {closed, display});
    // Both ways in must end at the same box. No entity is made for "planet_4": the sector alone
    // decides that the planet is out of reach.
    const std::function<void()> goes[] = {
        [&] { GoToUtils::GoToSectorWithConfirmation(*Services, "sec_9", "Go?", "To Sector 9"); },
        [&] { GoToUtils::GoToSpaceNodeWithConfirmation(*Services, "sec_9", "planet_4", "Go?", "To Planet 4"); }};
    for (const auto& go : goes) {
        go();
        ASSERT_EQ(popups->Open.Count(), 1);
        EXPECT_EQ(popups->Front().Title.Text + " " + popups->Front().Message.Text,
                  "Vega is closed Only its own may enter.");
        popups->Press(0);
    }
    // Both counts are still those of the first part, so neither box has closed the menu or
    // followed a link.
    EXPECT_EQ(navigation->Requests.size(), 1u);
    EXPECT_EQ(links->Links.size(), 1u);
}

}  // namespace
}  // namespace Brask
