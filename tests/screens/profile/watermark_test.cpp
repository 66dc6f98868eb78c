/*
 * Checks how a WatermarkController places, names and hides a stamp on the screen. The fixture
 * wires a controller, an area and a panel under an inactive root and then wakes them; the tests
 * set a sign-in name or a local player, call Initialize, and read the panel and its labels. Time
 * passes through StepSeconds, and a move is noticed by the panel leaving a sentinel position. The
 * sign-in name is static and outlives a fixture, so the destructor clears it.
 */
#include "components/messages/players.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/account/watermark_controller.h"
#include "services/game/player/local_player_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using namespace Engine;

Ref<RectTransform> MakeRect(String name, const Ref<SceneObject>& parent, Vector2 size, Vector2 pivot = Vector2(0.5f)) {
    const auto rect = RectTransform::Create(std::move(name), parent);
    rect->SetSizeDelta(size);
    rect->SetPivot(pivot);
    return rect;
}

class Watermarks : public EngineFixture {
protected:
    Watermarks() {
        // As a scene loads it: the fields are there before the component wakes.
        m_root->GetSceneObject()->SetActive(false);
        m_controller = m_root->GetSceneObject()->AddComponent<WatermarkController>();
        m_controller->Watermark = m_panel;
        m_controller->IdentifierLabel =
            MakeRect("Name", m_panel->GetSceneObject(), {100, 20})->GetSceneObject()->AddComponent<CanvasText>();
        m_controller->SpawnBoundaries = {m_area};
        m_controller->MovementInterval = 30;
        m_area->SetLocalPosition({100, 50, 0});
        m_root->GetSceneObject()->SetActive(true);
    }
    ~Watermarks() override { WatermarkController::SetAuthUsername(""); }

    // Tells whether the panel has been placed since the previous call. It parks the panel at -999
    // on each axis, far outside the area, so a later position that differs must come from the
    // controller. Call it once to discard earlier moves before timing.
    bool Moved() {
        const bool moved = m_panel->LocalPosition() != Vector3(-999);
        m_panel->SetLocalPosition(Vector3(-999));
        return moved;
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    // Declared before the area and the panel, whose initialisers already take this root as their
    // parent.
    Ref<RectTransform> m_root = MakeRect("Overlay", nullptr, {1280, 720});
    Ref<RectTransform> m_area = MakeRect("Area", m_root->GetSceneObject(), {400, 300});
    Ref<RectTransform> m_panel = MakeRect("Watermark", m_root->GetSceneObject(), {100, 40}, {0.2f, 0.75f});
    Ref<WatermarkController> m_controller;
};

TEST_F(Watermarks, StaysHiddenUntilThePlayerIsKnownAndShowsTheNameInCapitals) {
    EXPECT_FALSE(m_panel->GetSceneObject()->ActiveSelf());
    // With no name set, Initialize leaves the controller uninitialised, and it can be called again
    // once a name is there.
    m_controller->Initialize(*m_services);
    EXPECT_FALSE(m_controller->IsInitialized());
    EXPECT_FALSE(m_panel->GetSceneObject()->ActiveSelf());

    WatermarkController::SetAuthUsername("cmdr vega");
    m_controller->Initialize(*m_services);
    EXPECT_TRUE(m_controller->IsInitialized());
    EXPECT_TRUE(m_panel->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_controller->IdentifierLabel->Text(), "CMDR VEGA");

    m_controller->Uninitialize();
    EXPECT_FALSE(m_panel->GetSceneObject()->ActiveSelf());
}

// The stamp names the local player as the server knows them, in preference to the name of the sign-in, and its
// account label shows the SDK's persona, also while no name is known.
TEST_F(Watermarks, ShowsTheLocalPlayersNameOverTheSignInsAndTheSdksPersona) {
    m_controller->AccountLabel =
        MakeRect("Persona", m_panel->GetSceneObject(), {100, 20})->GetSceneObject()->AddComponent<CanvasText>();
    const auto auth = m_services->Register<IAuthService>(Make<SessionOnlyAuthService>());
    const auto sdk = Make<EditorTesselWrapper>();
    auth->Wrapper = sdk;
    m_controller->Initialize(*m_services);
    EXPECT_FALSE(m_controller->IsInitialized());
    EXPECT_EQ(m_controller->AccountLabel->Text(), sdk->GetPersona().personaId);
    EXPECT_FALSE(m_controller->AccountLabel->Text().IsNullOrEmpty());

    WatermarkController::SetAuthUsername("old name");
    const auto database = Make<DefinitionDatabase>();
    m_services->Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(database)));
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->DisplayName = "New Name";
    m_services->EntityManager()->CreateEntity(EntityId("me"), nullptr, {summary});
    m_services->EntityManager()->Update();
    m_controller->Initialize(*m_services);
    EXPECT_EQ(m_controller->IdentifierLabel->Text(), "NEW NAME");
}

TEST_F(Watermarks, MovesOneIntervalAfterStartingAndThenEveryInterval) {
    WatermarkController::SetAuthUsername("vega");
    m_controller->Initialize(*m_services);
    // Drops the placement made at the start. From here 29 s is too early, 30.5 s is past the first
    // interval of 30, 58.5 s is short of the second at 60, and 61 s is past it.
    Moved();
    StepSeconds(29);
    EXPECT_FALSE(Moved());
    StepSeconds(1.5);
    EXPECT_TRUE(Moved());
    StepSeconds(28);
    EXPECT_FALSE(Moved());
    StepSeconds(2.5);
    EXPECT_TRUE(Moved());

    // A boundary list holding just a null gives the panel nowhere to go: the third interval passes
    // at 90 s and the panel stays parked.
    m_controller->SpawnBoundaries = {nullptr};
    StepSeconds(31);
    EXPECT_FALSE(Moved());
}

TEST_F(Watermarks, EveryEdgeOfThePanelStaysInsideItsArea) {
    // The area spans x -100..300 and y -100..200; the panel is 100 by 40 with its pivot at (0.2, 0.75).
    Vector2 low(1e9f), high(-1e9f);
    for (int i = 0; i < 2000; ++i) {
        m_controller->UpdateInternal();
        const Vector3 at = m_panel->LocalPosition();
        low = glm::min(low, Vector2(at));
        high = glm::max(high, Vector2(at));
    }
    // The pivot leaves 20 units of panel to its left and 80 to its right, so x runs from -100 + 20
    // to 300 - 80. Below it are 30 units and above it 10, so y runs from -100 + 30 to 200 - 10.
    EXPECT_GE(low.x, -80);
    EXPECT_LE(high.x, 220);
    EXPECT_GE(low.y, -70);
    EXPECT_LE(high.y, 190);
    // Coming within five units of each limit shows that the draws use the whole area and not a
    // part of its middle.
    EXPECT_LT(low.x, -75);
    EXPECT_GT(high.x, 215);
    EXPECT_LT(low.y, -65);
    EXPECT_GT(high.y, 185);
}

}  // namespace
}  // namespace Brask
