/*
 * Posts finger touches into the engine's input and checks which entity the selection service holds
 * afterwards. Each test builds a small row of colliders in front of the camera, taps at a screen
 * point, and reads the outcome through the service rather than from the touch selection itself.
 * The services, camera and selection are shared by the fixture's helpers, so whatever one tap
 * leaves selected is still there for the next. A tap needs both halves, press and lift, each
 * followed by a frame and an update.
 */
#include "world/selection/touch_selection.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/touch_camera.h"

#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_template.h"
#include "foundation/entity/framework_data.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/engine_fixture.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/binding/ui_action_registry.h"
#include "world/first_session_hud.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using Engine::TouchPhase;

/// A world seen by the game camera from 20 units behind the origin, and the services a tap reaches.
class TouchSelectionTest : public EngineFixture {
protected:
    // The touch selection is made last, once the services are registered and the tagged camera has
    // its lens, so nothing it looks up can be absent.
    TouchSelectionTest() {
        InputManager::InitializeInputManager();
        BraskBinderUtils::SetUiServiceContext(m_services);
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IEventSystemService>(m_events);
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        const auto camera = SceneObject::Create("Camera");
        camera->SetTag(Engine::Camera::MainTag);
        camera->GetTransform()->SetPosition({0, 0, -20});
        const auto lens = camera->AddComponent<Engine::Camera>();
        camera->AddComponent<GameCamera>()->CameraComponent = lens;
        m_touch = Make<TouchSelection>(*m_services);
    }

    /// An object with a box collider at depth z in front of the camera, carrying an entity when asked.
    Ref<SceneObject> Place(String name, float z, std::optional<bool> selectable) {
        // The collider sits on a child while the entity goes on the root, so a ray's hit has to be
        // traced up to its owner. The box is 2 units deep around z: at z = 5 its front face is at
        // 4, which is 24 units from the camera.
        const auto object = SceneObject::Create(name);
        object->GetTransform()->SetPosition({0, 0, z});
        const auto box = SceneObject::Create("Collider", object);
        box->AddComponent<Engine::BoxCollider>()->Size = Vector3(2);
        // No value leaves the object without an entity, while false gives it one that refuses
        // selection. The name doubles as the entity's id, which is what Selected() returns.
        if (selectable) {
            const auto entity = Make<RuntimeEntity>(EntityId(name));
            entity->AddData<SelectableInstanceData>()->Selectable = *selectable;
            EntityComponent::Setup(*object, entity, *m_services);
        }
        return object;
    }

    /// Lifts a finger at the screen point and lets the selection look at it, as the world state would each frame.
    void Tap(const Vector2& point = Engine::Screen::Size() / 2.0f) {
        // Press and lift go into separate frames with an update after each, so the selection sees
        // the touch in both phases. One more frame runs at the end before another tap reuses
        // finger 1.
        Engine::Input::Post(Engine::TouchEvent{1, TouchPhase::Began, point});
        StepFrames();
        m_touch->OnUpdate(FrameSeconds);
        Engine::Input::Post(Engine::TouchEvent{1, TouchPhase::Ended, point});
        StepFrames();
        m_touch->OnUpdate(FrameSeconds);
        StepFrames();
    }

    // An empty selection reads as "none", so no placed object may have that name.
    String Selected() const {
        const auto entity = m_selection->SelectedEntity();
        return entity ? String(entity->UniqueId().Text()) : String("none");
    }

    // These members are ready before the constructor's body runs, which registers them; the
    // selection service and touch selection stay null until then.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<EventSystemService> m_events = Make<EventSystemService>();
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<IEntitySelectionService> m_selection;
    Ref<TouchSelection> m_touch;
};

TEST_F(TouchSelectionTest, ATapSelectsTheNearestSelectableEntityAlongTheRay) {
    // Front faces lie 14, 19, 24 and 29 units from the camera. The rock has no entity and the
    // wreck refuses, so the ray passes both, and the fleet at 24 wins over the station at 29.
    Place("rock", -5, std::nullopt);
    Place("wreck", 0, false);
    Place("fleet", 5, true);
    Place("station", 10, true);
    Tap();
    EXPECT_EQ(Selected(), "fleet");

    // A tap beside everything clears the selection; so does one that meets only what cannot be selected.
    Tap({10, 10});
    EXPECT_EQ(Selected(), "none");
    // Selected directly, without a tap, so that the tap on the lonely object has a selection to
    // clear; otherwise "none" would prove nothing.
    const auto far = Place("far", 0, true);
    far->GetTransform()->SetPosition({30, 0, 0});
    Place("lonely", 0, false)->GetTransform()->SetPosition({-30, 0, 0});
    m_touch->TappedSelectableEntity(far->GetComponent<EntityComponent>()->Entity);
    EXPECT_EQ(Selected(), "far");
    // Projecting the object's position gives the point whose ray leads back to it.
    const Vector2 left(Engine::Camera::Main()->WorldToScreenPoint({-30, 0, 0}));
    Tap(left);
    EXPECT_EQ(Selected(), "none");
}

TEST_F(TouchSelectionTest, AWorldButtonInFrontTakesTheTap) {
    Place("fleet", 5, true);
    const auto button = Place("button", 0, std::nullopt);
    // The button binds through the screens' data providing service, as one in a world scene would.
    const auto providers = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    const auto provider = Make<UIDataProviderBase>();
    providers->AddDataProvider(provider);
    int docked = 0;
    m_registry->AddActionListener("Dock", [&docked](std::string_view, const Values&) { ++docked; });
    m_registry->SetActionContext("Dock", ActionContextValue::Valid);
    const auto collider = button->FindChild("Collider");
    // The object is off while the control is added, so the action name is set before the control
    // becomes active.
    collider->SetActive(false);
    collider->AddComponent<CanvaslessButtonControl>()->ActionName = "Dock";
    collider->SetActive(true);
    StepFrames();
    m_registry->Update();
    Tap();
    EXPECT_EQ(docked, 1) << "the button was pressed";
    EXPECT_EQ(Selected(), "none");
    // The control is looked for on the very object given: the collider has it, its parent does
    // not.
    EXPECT_TRUE(m_touch->TapCanvaslessButtonIfPossible(*button->FindChild("Collider")));
    EXPECT_FALSE(m_touch->TapCanvaslessButtonIfPossible(*button));
    provider->Dispose();
}

/// Keeps what each tap that reaches telemetry says it tapped.
class TapRecorder final : public ITelemetryForwarder {
public:
    bool IsInterestedInEvent(const TelemetryEvent& event) const override { return event.EventName == "ui_interaction"; }
    std::vector<std::string> Taps;

private:
    void Forward(TelemetryEvent& event) override {
        const Json& json = event.GetJson();
        // A missing field becomes an empty string, so it shows up as a gap in the entry.
        Taps.push_back(json.value("action", "") + " " + json.value("object_type", "") + " " +
                       json.value("object_id", ""));
    }
};

// In the first session a tap picks nothing. Once it is over the same tap selects the fleet, and tells telemetry that it
// tapped a selectable of the fleet's template.
TEST_F(TouchSelectionTest, TheFirstSessionPicksNothingAndASelectingTapIsToldToTelemetry) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    auto& telemetry = BraskTelemetryController::Instance();
    telemetry.Initialize();
    const auto taps = Make<TapRecorder>();
    telemetry.GetTelemetryService().As<TelemetryGateway>()->AddForwarder(taps);
    telemetry.GetTelemetryService()->SetEnable(true);
    // The template's name is what telemetry reports, while the selection is still known by the
    // entity's id, "fleet".
    Place("fleet", 5, true)
        ->GetComponent<EntityComponent>()
        ->Entity->SetTemplate(Make<EntityTemplate>("fleet_frigate"));

    FirstSessionHud hud(*m_services);
    Tap();
    EXPECT_EQ(Selected(), "none");
    hud.End();
    Tap();
    EXPECT_EQ(Selected(), "fleet");
    // Exactly one entry is allowed, so a report from the earlier, refused tap would fail here too.
    EXPECT_THAT(taps->Taps, testing::ElementsAre("tap selectable fleet_frigate"));
}

TEST_F(TouchSelectionTest, TapsAreIgnoredWhileTheyCannotBeTaken) {
    Place("fleet", 5, true);

    // Each obstacle is removed before the next is tried, so every refusal has a single cause.
    m_touch->SetIsAcceptingTouches(false);
    Tap();
    EXPECT_EQ(Selected(), "none");
    m_touch->SetIsAcceptingTouches(true);

    m_events->DisableEventSystem();
    Tap();
    EXPECT_EQ(Selected(), "none");
    m_events->EnableEventSystem();

    // The camera shows its overview, where taps pick nothing.
    const auto touchCamera = [] {
        const auto holder = SceneObject::Create("TouchCamera");
        holder->SetActive(false);
        return holder->AddComponent<TouchCamera>();
    }();
    SceneObject::Find("Camera")->GetComponent<GameCamera>()->TouchCameraComponent = touchCamera;
    touchCamera->SetIsInOverviewMode(true);
    Tap();
    EXPECT_EQ(Selected(), "none");
    touchCamera->SetIsInOverviewMode(false);

    // Two fingers down: the second lifts with the first.
    const Vector2 centre = Engine::Screen::Size() / 2.0f;
    Engine::Input::Post(Engine::TouchEvent{1, TouchPhase::Began, centre});
    Engine::Input::Post(Engine::TouchEvent{2, TouchPhase::Began, centre + Vector2(200, 0)});
    StepFrames(2);
    // Both lifts are posted ahead of one frame, so the only update finds two fingers ending
    // together.
    Engine::Input::Post(Engine::TouchEvent{1, TouchPhase::Ended, centre});
    Engine::Input::Post(Engine::TouchEvent{2, TouchPhase::Ended, centre + Vector2(200, 0)});
    StepFrames();
    m_touch->OnUpdate(FrameSeconds);
    EXPECT_EQ(Selected(), "none");
    StepFrames(2);

    // The same tap now succeeds, which shows that the refusals above were not caused by poor aim.
    Tap();
    EXPECT_EQ(Selected(), "fleet");
    m_touch->Deselect();
    EXPECT_EQ(Selected(), "none");
}

TEST_F(TouchSelectionTest, WithoutASelectionServiceATapChangesNothing) {
    Place("fleet", 5, true);
    auto bare = Make<ServiceContext>();
    // This selection gets an empty context, while Selected() still reads the fixture's own
    // service.
    m_touch = Make<TouchSelection>(*bare);
    Tap();
    EXPECT_EQ(Selected(), "none");
    // True means that the object hit was a selectable one, even though nothing could be selected.
    EXPECT_TRUE(m_touch->TapSelectableEntryIfPossible(*SceneObject::Find("fleet/Collider")));
}

}  // namespace
}  // namespace Brask
