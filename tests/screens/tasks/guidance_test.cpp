/*
 * Drives tutorials, dialogues and guide elements through the fixture's recording services, then
 * checks both the models a screen would bind to and the calls the services received. A test pushes
 * task lists or starts a tutorial, then steps it with actions such as AdvanceTutorial; the action
 * reaches a data provider, which refills its models and reports to navigation, history or the
 * tutorial service. The player starts in the Insurgency faction, so a test for another one sets it
 * before playing. Records build up over a test, so later expectations repeat the earlier entries.
 */
#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "core/error.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "foundation/service_context_source.h"
#include "foundation/time/time_provider.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/guide_element.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "screens/tasks/tutorial_action_helpers.h"
#include "screens/tasks/tutorial_data_provider.h"
#include "screens/tasks/tutorial_repositioner.h"
#include "server_api/requests/active_requests.h"
#include "services/game/platform/event_system_service.h"
#include "tasks_fixture.h"
#include "ui/presentation/framelet/framelet_button.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Adds to the task fixture a log of the actions that triggers raise, and short ways to start a
// tutorial and to build a trigger.
class Guidance : public TasksScreens {
protected:
    Guidance() {
        for (const char* action : {"PagePre", "PagePost", "Other"}) {
            // The listener logs the name captured at registration, copied into the callback, and
            // ignores the arguments it is called with.
            m_actions->AddActionListener(
                action, [this, name = String(action)](std::string_view, const Values&) { Raised.push_back(name); });
        }
    }

    Ref<TutorialDataProvider> PlayTutorial(const String& name) {
        // The service gets its Provider before the pages start, because a tutorial without usable
        // pages ends inside PlayTutorial and EndTutorial clears Provider. Set afterwards, Provider
        // would still name a tutorial that is over.
        auto provider = Open<TutorialDataProvider>();
        m_tutorials->Provider = provider;
        provider->PlayTutorial(m_database->FindData<TutorialDefinitionData>(name));
        return provider;
    }
    // Builds a trigger by hand, so that a test can use kinds and parameters that no definition
    // holds, such as "spin".
    static Ref<TaskFtueTriggerData> Trigger(String type, Map<String, String> parameters = {}) {
        auto trigger = Make<TaskFtueTriggerData>();
        trigger->Type = std::move(type);
        trigger->Parameters = std::move(parameters);
        return trigger;
    }

    // Names in the order they were raised, one entry for each raise, so a repeated action shows up
    // twice.
    std::vector<String> Raised;
};

// An Insurgency player gets the commonwealth pages of the definition. The first has a title, a
// body, a picture and both actions; the second has just a body.
TEST_F(Guidance, TutorialShowsThePagesOfThePlayersFactionAndRecordsItsEnd) {
    const auto tutorial = PlayTutorial("tut_two_pages");
    EXPECT_EQ(Text(*tutorial->GetModel("Tutorial"), "Text.Title"), "txt_tutorial_next");
    EXPECT_EQ(Text(*tutorial->GetModel("Tutorial"), "Text.Body"), "txt_tutorial_ok");
    EXPECT_EQ(Text(*tutorial->GetModel("Tutorial"), "Image.Picture"), "portrait_a");
    // The page's pre action is raised as the page appears, before any advance.
    EXPECT_THAT(Raised, ElementsAre("PagePre"));
    EXPECT_TRUE(tutorial->ShowPinnedTask());

    m_actions->TriggerAction("AdvanceTutorial");
    // Leaving the first page raises its post action. The second page defines no actions, so the
    // log stays at two entries.
    EXPECT_THAT(Raised, ElementsAre("PagePre", "PagePost"));
    // The second page replaces the first page's texts and images.
    EXPECT_EQ(Model(*tutorial->GetModel("Tutorial"), "Text.Title"), nullptr);
    EXPECT_EQ(Model(*tutorial->GetModel("Tutorial"), "Image.Picture"), nullptr);
    // The second page leaves out show_pinned_task, which counts as false.
    EXPECT_FALSE(tutorial->ShowPinnedTask());
    EXPECT_THAT(m_tutorials->Shown, ElementsAre(ElementsAre("TutorialPanel"), ElementsAre("TutorialHintPanel")));
    // Reaching the last page is not enough to record the tutorial; the player has to advance past
    // it.
    EXPECT_THAT(m_history->Recorded, IsEmpty());

    m_actions->TriggerAction("AdvanceTutorial");
    EXPECT_THAT(m_history->Recorded, ElementsAre("tut_two_pages"));
    EXPECT_EQ(m_tutorials->Ended, 1);
}

TEST_F(Guidance, TutorialWithoutDominionPagesEndsAtOnceForEveryone) {
    // The definition has one commonwealth page and no dominion pages, yet it ends for the
    // Insurgency player as well: having pages for one's own faction is not enough. One end for
    // each faction makes the two expected below, and neither is recorded, so the tutorial does not
    // count as seen.
    for (const char* faction : {"Insurgency", "Dominion"}) {
        SetFaction(faction);
        PlayTutorial("tut_no_dominion_pages");
    }
    EXPECT_EQ(m_tutorials->Ended, 2);
    EXPECT_THAT(m_tutorials->Shown, IsEmpty());
    EXPECT_THAT(m_history->Recorded, IsEmpty());
}

// The dominion list holds a single page without a body, so the Body model is absent and one
// advance completes the tutorial, where the Insurgency player needs two.
TEST_F(Guidance, DominionPlayersGetTheDominionPages) {
    SetFaction("Dominion");
    const auto tutorial = PlayTutorial("tut_two_pages");
    EXPECT_EQ(Model(*tutorial->GetModel("Tutorial"), "Text.Body"), nullptr);
    m_actions->TriggerAction("AdvanceTutorial");
    EXPECT_THAT(m_history->Recorded, ElementsAre("tut_two_pages"));
}

TEST_F(Guidance, TriggersNavigateOnlyFromTheirStateAndThrowOnUnknownKinds) {
    auto& services = *m_services;
    // A "global" navigation runs whatever the current state is, while one that names DefaultBase
    // is skipped without an error. The same goes for an action with a requiredState. An action
    // that nobody listens to is no error either.
    TutorialActionHelpers::ResolveTriggers(
        services, {Trigger("navigate", {{"state", "global"}, {"transition", "open_tasks_and_ops"}}),
                   Trigger("navigate", {{"state", "DefaultBase"}, {"transition", "enter_selected_building"}}),
                   Trigger("triggerAction", {{"action", "Other"}}),
                   Trigger("triggerAction", {{"action", "Other"}, {"requiredState", "DefaultBase"}}),
                   Trigger("triggerAction", {{"action", "NobodyListens"}})});
    // Not in the base's default state: only the global navigation and the unconditional action happen.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_tasks_and_ops"));
    EXPECT_THAT(Raised, ElementsAre("Other"));

    // Caught by hand, not with EXPECT_THROW, because the message has to name the unknown type.
    try {
        TutorialActionHelpers::ResolveTriggers(services,
                                               {Trigger("triggerAction", {{"action", "Other"}}), Trigger("spin"),
                                                Trigger("triggerAction", {{"action", "Other"}})});
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown trigger type: spin");
    }
    // The list is resolved in order and stops at the bad trigger: the log grows from one entry to
    // two, so the action before "spin" ran and the one after it did not.
    EXPECT_THAT(Raised, ElementsAre("Other", "Other"));
    // A navigation without a transition is an error even when its state matches.
    EXPECT_THROW(TutorialActionHelpers::ResolveTrigger(services, Trigger("navigate", {{"state", "global"}})), Error);
}

// The tutorial's marker stands on the canvas over the world object that the tutorial points at, in the canvas's
// centre while that object is off screen, and follows the next object once the one it followed is gone.
TEST_F(Guidance, TheTutorialMarkerStandsOverItsTargetAndInTheCentreWhileTheTargetIsOffScreen) {
    const auto cameraObject = Engine::SceneObject::Create("Camera");
    cameraObject->SetTag(Engine::Camera::MainTag);
    const auto camera = cameraObject->AddComponent<Engine::Camera>();
    camera->Orthographic = true;
    const auto canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    canvas->AddComponent<Engine::Canvas>();
    const auto marker = Engine::RectTransform::Create("Marker", canvas);
    // Starts away from the centre, so that finding the marker at zero in the first check proves it
    // was moved there.
    marker->SetAnchoredPosition({40, 40});
    // Places the object before handing it to the tutorial service, so the repositioner does not
    // see it at its default position.
    const auto target = [&](const char* name, const Vector3& at) {
        const auto object = Engine::SceneObject::Create(name);
        object->GetTransform()->SetPosition(at);
        m_tutorials->SetTutorialGameObject(object);
        return object;
    };
    const auto holder = Engine::SceneObject::Create("Repositioner", canvas);
    // Kept inactive until MovingObject is set, so that the component wakes with the marker it has
    // to move.
    holder->SetActive(false);
    holder->AddComponent<TutorialRepositioner>()->MovingObject = marker->GetSceneObject();
    holder->SetActive(true);
    // Works out the expected position apart from the code under test. Viewport coordinates run
    // from 0 to 1 from a corner, while the anchored position counts from the canvas's centre,
    // hence the half size taken off. On a canvas 800 wide, a viewport x of 0.75 gives 600 - 400 =
    // 200, and 0.5 gives 0.
    const auto over = [&](const Ref<Engine::SceneObject>& object) {
        const Vector3 viewport = camera->WorldToViewportPoint(object->GetTransform()->Position());
        const Vector2 size = Engine::RectTransform::Ensure(canvas)->GetRect().Size();
        return Vector2(viewport.x * size.x - size.x / 2, viewport.y * size.y - size.y / 2);
    };
    StepFrames(2);
    EXPECT_EQ(marker->AnchoredPosition(), Vector2()) << "in the centre until the tutorial names an object";

    const auto first = target("Building", {1, 2, 0});
    StepFrames(1);
    // If the building projected onto the centre, the next check would pass for a marker that had
    // not moved at all.
    ASSERT_NE(over(first), Vector2()) << "the building stands off the centre of the view";
    EXPECT_EQ(marker->AnchoredPosition(), over(first));

    first->GetTransform()->SetPosition({1000, 2, 0});
    StepFrames(1);
    EXPECT_EQ(marker->AnchoredPosition(), Vector2()) << "off screen";

    // The object followed so far is destroyed before the next one is named, so the repositioner
    // has to cope with a target that is gone.
    Engine::DestroyNow(first);
    const auto second = target("Fleet", {-1, -2, 0});
    StepFrames(1);
    EXPECT_EQ(marker->AnchoredPosition(), over(second));
    Engine::DestroyNow(canvas);
    Engine::DestroyNow(second);
    Engine::DestroyNow(cameraObject);
    // The recording service holds its target by reference, so it is let go along with the scene.
    m_tutorials->Target = nullptr;
}

// While a task in progress names its guide, the element shows its overlay and locks what it lists; once no task does,
// each control gets back the state it had.
TEST_F(Guidance, AGuideShowsWhileATaskNamesItAndGivesItsControlsBackTheirState) {
    const auto screen = Engine::SceneObject::Create("Screen");
    screen->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    const auto widget = Engine::SceneObject::Create("Upgrade", screen);
    // Inactive while the element is filled in, so that it wakes with its guide name and its lists
    // complete.
    widget->SetActive(false);
    const auto guide = widget->AddComponent<GuideElement>();
    guide->GuideName = "guide_sector";
    guide->GuideTemplate = Engine::SceneObject::Create("Arrow");
    const auto on = Engine::SceneObject::Create("On")->AddComponent<Engine::Button>();
    const auto off = Engine::SceneObject::Create("Off")->AddComponent<Engine::Button>();
    // One button is locked beforehand. Without it, an element that simply enabled everything on
    // hiding would pass as one that restores the earlier state.
    off->SetInteractable(false);
    const auto panel = Engine::SceneObject::Create("Panel")->AddComponent<Engine::CanvasGroup>();
    const auto kit = Engine::SceneObject::Create("Kit")->AddComponent<FrameletButtonSettings>();
    guide->DisableButtons = {on, off};
    guide->DisableCanvasGroup = {panel};
    guide->DisableFrameletButtons = {kit};
    widget->SetActive(true);
    // No task has been pushed yet, so waking the element does not show it.
    EXPECT_FALSE(guide->IsShown());

    // tsk_sector lists guide_sector among its guide elements. tsk_base, pushed further down, lists
    // none, so replacing one with the other withdraws the guide.
    PushTasks({}, {{"tsk_sector", "job_mine"}});
    ASSERT_TRUE(guide->IsShown());
    EXPECT_EQ(guide->Overlay()->Parent(), widget);
    EXPECT_FALSE(on->Interactable());
    EXPECT_FALSE(panel->Interactable());
    EXPECT_FALSE(kit->Interactable);
    PushTasks({}, {{"tsk_base", "job_mine"}});
    EXPECT_FALSE(guide->IsShown());
    EXPECT_TRUE(kit->Interactable);
    EXPECT_TRUE(on->Interactable());
    EXPECT_FALSE(off->Interactable()) << "as it was";
    EXPECT_TRUE(panel->Interactable());

    // A task done and waiting for its reward to be collected names its guide no more.
    PushTasks({}, {{"tsk_sector", "job_mine"}});
    ASSERT_TRUE(guide->IsShown());
    // The second list is left out and so sent empty: the task moves from in progress to waiting
    // for collection in a single update.
    PushTasks({"tsk_sector"});
    EXPECT_FALSE(m_tasks->HasGuideElement("guide_sector"));
    EXPECT_FALSE(guide->IsShown());
    EXPECT_TRUE(on->Interactable());
    EXPECT_TRUE(panel->Interactable());

    // An element that wakes while its guide is named shows it at the end of that frame, once what it locks is up; one
    // destroyed while it shows gives its controls back.
    PushTasks({}, {{"tsk_sector", "job_mine"}});
    ASSERT_TRUE(guide->IsShown());
    const auto laterWidget = Engine::SceneObject::Create("Later", screen);
    laterWidget->SetActive(false);
    // This element has no template, so being shown does not depend on having an overlay.
    const auto later = laterWidget->AddComponent<GuideElement>();
    later->GuideName = "guide_sector";
    later->DisableCanvasGroup = {panel};
    laterWidget->SetActive(true);
    EXPECT_FALSE(later->IsShown());
    StepFrames();
    EXPECT_TRUE(later->IsShown());
    EXPECT_FALSE(panel->Interactable());
    // Both elements list the same panel, and the one that locked it second goes first. The checks
    // wait for a frame step, after which both are gone.
    Engine::Destroy(laterWidget);
    Engine::Destroy(widget);
    StepFrames();
    EXPECT_TRUE(on->Interactable());
    EXPECT_FALSE(off->Interactable());
    EXPECT_TRUE(panel->Interactable());
}

// Disabling is counted, not switched: two disables and one enable leave one lock, so input stays
// off, and the second enable brings the count to zero. Overlapping tutorial steps can thus each
// hold input without ending one another's lock.
TEST_F(Guidance, InputLocksNest) {
    const auto events = m_services->Register<IEventSystemService>(Make<EventSystemService>());
    TutorialActionHelpers::ResolveTriggers(*m_services,
                                           {Trigger("disableInput"), Trigger("disableInput"), Trigger("enableInput")});
    EXPECT_FALSE(events->IsActive());
    TutorialActionHelpers::ResolveTrigger(*m_services, Trigger("enableInput"));
    EXPECT_TRUE(events->IsActive());
}

// A task brings its tutorial as it starts and again as it waits for collection, each time once; the same lists again
// bring nothing, and the tutorial ends once the task has left both lists. A dialogue already read is not queued.
TEST_F(Guidance, ATasksTutorialPlaysAsItComesAndEndsAsItGoes) {
    // Counts the processor's change notices. The second, identical push must not add one, or
    // screens would rebuild for nothing.
    int changes = 0;
    m_tasks->Changed.Add([&] { ++changes; });
    PushTasks({}, {{"tsk_tutored", "job_1"}});
    PushTasks({}, {{"tsk_tutored", "job_1"}});
    EXPECT_THAT(m_tutorials->Played, ElementsAre("tut_two_pages"));
    EXPECT_EQ(changes, 1);
    PushTasks({"tsk_tutored"});
    EXPECT_THAT(m_tutorials->Played, ElementsAre("tut_two_pages", "tut_two_pages"));
    EXPECT_THAT(m_tutorials->Cancelled, IsEmpty()) << "while it waits for collection";
    PushTasks({});
    // Two cancels, as many as the times the tutorial was played.
    EXPECT_THAT(m_tutorials->Cancelled, ElementsAre("tut_two_pages", "tut_two_pages"));

    // Written straight into the history, which makes the event count 1 and marks the dialogue as
    // read before its task arrives.
    m_history->Recorded.push_back("dlg_base");
    PushTasks({}, {{"tsk_base", "job_2"}});
    EXPECT_TRUE(m_tasks->ActiveDialogue.empty());
    EXPECT_THAT(m_navigation->Requests, IsEmpty());

    PushTasks({}, {{"tsk_unrecorded", "job_3"}});
    EXPECT_TRUE(m_tasks->ActiveDialogue.empty()) << "a dialogue that records no event is never shown";
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// A collect request is done on the first task lists that no longer hold its task as waiting; without the tasks
// processor it is never done, and waits for its time-out.
TEST_F(Guidance, ACollectRequestIsDoneOnceItsTaskNoLongerWaits) {
    PushTasks({"tsk_base"});
    // The handlers take the clock by reference, so it is declared first and outlives them.
    const auto time = Make<LocalTimeProvider>();
    // Built while the task is waiting for collection, as it would be when the player asks to
    // collect; the first check must therefore find it unfinished.
    const auto collect = Make<TaskCompleteActiveRequestHandler>(*time, m_tasks, "tsk_base");
    const auto orphan = Make<TaskCompleteActiveRequestHandler>(*time, nullptr, "tsk_base");
    EXPECT_FALSE(collect->IsRequestDone(m_playerEntity));
    PushTasks({});
    EXPECT_TRUE(collect->IsRequestDone(m_playerEntity));
    EXPECT_FALSE(orphan->IsRequestDone(m_playerEntity));
}

TEST_F(Guidance, DialogueShowsEachLineAndGoesOnToTheNextDialogue) {
    // Two unread dialogues are queued by one update, yet the dialogue screen is requested once; it
    // works through the whole queue itself.
    PushTasks({}, {{"tsk_base", "job_1"}, {"tsk_sector", "job_2"}});
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_dialogue"));
    ASSERT_EQ(m_tasks->ActiveDialogue.size(), 2u);

    const auto dialogue = Open<DialogueDataProvider>();
    // The reference is kept for the whole test, since later lines and the next dialogue fill this
    // same root model.
    auto& root = *dialogue->GetModel("Dialogue");
    EXPECT_TRUE(DialogueDataProvider::ShowingDialogue());
    EXPECT_EQ(Text(root, "Text"), "txt_dialogue_next");
    EXPECT_TRUE(Flag(root, "HasName"));
    EXPECT_TRUE(Flag(root, "ShowLeftAvatar"));
    EXPECT_TRUE(Flag(root, "ShowRightAvatar"));
    EXPECT_FALSE(Flag(root, "ShowCenterAvatar"));
    EXPECT_EQ(Text(root, "LeftAvatar") + " " + Text(root, "RightAvatar"), "portrait_a portrait_b")
        << "each on its side";

    m_actions->TriggerAction("AdvanceDialogue");
    EXPECT_EQ(Text(root, "Text"), "txt_tutorial_next");
    // The second line gives no character name and no side portraits. The flags must fall, or the
    // first line's speaker would stay on screen.
    EXPECT_FALSE(Flag(root, "HasName"));
    EXPECT_FALSE(Flag(root, "ShowLeftAvatar"));
    EXPECT_TRUE(Flag(root, "ShowCenterAvatar"));
    EXPECT_EQ(Text(root, "CenterAvatar"), "portrait_c");

    // The first dialogue has three lines: one advance was made above, the first of these two shows
    // the third line, and the second finishes the dialogue.
    m_actions->TriggerAction("AdvanceDialogue");
    m_actions->TriggerAction("AdvanceDialogue");
    // The first dialogue is read; the next one's first line shows.
    EXPECT_THAT(m_history->Recorded, ElementsAre("dlg_base"));
    // The queue length matters here, because the first dialogue's last line and the next
    // dialogue's line have the same text.
    EXPECT_EQ(m_tasks->ActiveDialogue.size(), 1u);
    EXPECT_EQ(Text(root, "Text"), "txt_tutorial_ok");

    m_actions->TriggerAction("AdvanceDialogue");
    EXPECT_THAT(m_history->Recorded, ElementsAre("dlg_base", "dlg_sector"));
    // The menu closes after the last queued dialogue, not between the two.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_dialogue", "global_menu_close"));
    EXPECT_FALSE(DialogueDataProvider::ShowingDialogue());
    Close(dialogue);
}

TEST_F(Guidance, DialogueWithoutLinesForTheFactionIsReadAtOnce) {
    // tsk_silent has dominion lines only, and the player is Insurgency. The screen is still
    // requested; opening it finds nothing to show, records the dialogue as read and closes the
    // menu. Without that record the empty dialogue would be queued again.
    PushTasks({"tsk_silent"});
    const auto dialogue = Open<DialogueDataProvider>();
    EXPECT_THAT(m_history->Recorded, ElementsAre("dlg_silent"));
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_dialogue", "global_menu_close"));
    EXPECT_FALSE(DialogueDataProvider::ShowingDialogue());
    Close(dialogue);
}

TEST_F(Guidance, DialogueClosedEarlyNoLongerCountsAsShowing) {
    PushTasks({}, {{"tsk_base", "job_1"}});
    const auto pinned = Open<PinnedTaskDataProvider>();
    m_tutorials->Provider = PlayTutorial("tut_two_pages");
    // The second page on its own would hide the pinned task, so the flag checked below can be true
    // only because a dialogue is showing.
    m_actions->TriggerAction("AdvanceTutorial");  // A page that hides the pinned task.
    const auto dialogue = Open<DialogueDataProvider>();
    EXPECT_TRUE(Flag(*pinned->GetModel("PinnedTask"), "ShowPinnedTask"));

    Close(dialogue);
    EXPECT_FALSE(DialogueDataProvider::ShowingDialogue());
    // With the dialogue closed, the tutorial page decides again, and the flag drops without
    // reopening the pinned task's provider.
    EXPECT_FALSE(Flag(*pinned->GetModel("PinnedTask"), "ShowPinnedTask"));
    // Closing early does not mark the dialogue as read.
    EXPECT_THAT(m_history->Recorded, IsEmpty());
}

}  // namespace
}  // namespace Brask
