/*
 * Taps buildings along the whole path of a touch: posted events, the rig's camera, a
 * TouchSelection stepped by hand, and the selection service that keeps the result. The constructor
 * registers the services before it builds the rig, and makes the TouchSelection from them last.
 */
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/camera_fixture.h"
#include "world/selection/touch_selection.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// A base with two buildings, seen through the world rig, and the tap selection of the state that shows it.
class WorldTapTest : public CameraFixture {
protected:
    WorldTapTest() {
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IEventSystemService>(Make<EventSystemService>());
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        BuildRig();
        Building("shipyard", {0, 0, 0});
        Building("refinery", {60, 0, 40});
        m_touch = Make<TouchSelection>(*m_services);
    }

    void Building(String name, Vector3 at) {
        const auto object = SceneObject::Create(name);
        object->GetTransform()->SetPosition(at);
        // The collider sits on a child while the entity belongs to the parent, so a hit has to be
        // traced up to the building. 12 high around y 0, the box has its top at y 6, the height
        // the taps aim at.
        SceneObject::Create("Collider", object)->AddComponent<Engine::BoxCollider>()->Size = Vector3(12);
        const auto entity = Make<RuntimeEntity>(EntityId(name));
        entity->AddData<SelectableInstanceData>()->Selectable = true;
        EntityComponent::Setup(*object, entity, *m_services);
    }

    /// A finger down and up again at the pixel, with the selection stepped each frame as the world state steps it.
    void Tap(const Vector2& pixel) {
        // Down and up go into separate frames with an update after each. Posted together, they
        // would leave the selection a single update for the whole tap.
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, pixel});
        StepFrames();
        m_touch->OnUpdate(FrameSeconds);
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, pixel});
        StepFrames();
        m_touch->OnUpdate(FrameSeconds);
        StepFrames();
    }

    String Selected() const {
        const auto entity = m_selection->SelectedEntity();
        return entity ? String(entity->UniqueId().Text()) : String("none");
    }

    Ref<IEntitySelectionService> m_selection;
    Ref<TouchSelection> m_touch;
};

TEST_F(WorldTapTest, AfterADragAndAPinchATapPicksWhatIsUnderTheFinger) {
    Gesture({Centre()}, {Centre() + Vector2(-30, -20)}, 5);
    Gesture({Centre() - Vector2(100, 0), Centre() + Vector2(100, 0)},
            {Centre() - Vector2(200, 0), Centre() + Vector2(200, 0)}, 8);
    StepSeconds(1);
    // Worked out only after the view has settled, since a pixel from before the gestures would
    // belong to another view. The asserts rule out a miss caused by the building lying beside the
    // screen.
    const Vector2 refinery = ScreenOf({60, 6, 40});
    ASSERT_GT(refinery.x, 0);
    ASSERT_LT(refinery.x, Engine::Screen::Width());
    Tap(refinery);
    EXPECT_EQ(Selected(), "refinery");
    Tap(ScreenOf({0, 6, 0}));
    EXPECT_EQ(Selected(), "shipyard");

    // In the overview taps pick nothing.
    Touch->SetIsInOverviewMode(true);
    // Aimed at the refinery because the shipyard is already selected, and tapping that again would
    // show no difference.
    Tap(ScreenOf({60, 6, 40}));
    EXPECT_EQ(Selected(), "shipyard");
}

}  // namespace
}  // namespace Brask
