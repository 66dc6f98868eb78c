/*
 * Exercises what the galaxy map shows for its sectors: elements that fade by zoom level, the
 * animated shape that follows a sector's owner, and the objects made for its planets. The fade
 * tests set the camera's level, let the map clock run and read back the alpha and the enabled
 * flags. The shape and planet tests feed data in with Push, and it reaches a scene object through
 * the entity that EntityComponent::Setup binds to it. That binding is made before the bound
 * components get their first frame.
 */
#include "world/galaxy/galaxy_map_elements.h"

#include <gmock/gmock.h>

#include "boot/content/asset_instantiator.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/canvas/world_text.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "processors/processor_fixture.h"
#include "support/log_capture.h"
#include "ui/binding/binders/entity_binding_containers.h"
#include "world/fleets/register_types.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using Level = GalaxyMapCamera::ZoomLevel;

/// A galaxy map camera at the far zoom level and the map's element controller.
class GalaxyMapElementsTest : public ProcessorFixture {
protected:
    GalaxyMapElementsTest() {
        const auto cameraObject = SceneObject::Create("GalaxyCamera");
        // Inactive while Settings is assigned, so that the camera does not start without them.
        cameraObject->SetActive(false);
        cameraObject->AddComponent<Engine::Camera>();
        Camera = cameraObject->AddComponent<GalaxyMapCamera>();
        Camera->Settings = Make<GalaxyMapSettings>();
        cameraObject->SetActive(true);
        Controller = SceneObject::Create("GalaxyMapController")->AddComponent<GalaxyMapElementController>();
        // Lets the camera and the controller start before a test adds its elements.
        StepFrames();
    }

    template <class Element>
    Ref<Element> Add(const Ref<SceneObject>& object, std::vector<Level> levels) {
        auto element = object->AddComponent<Element>();
        // The levels arrive only after AddComponent has returned, so the tests step at least a
        // frame before they read what an element did with them.
        element->AllowedLevels = std::move(levels);
        return element;
    }

    Ref<Engine::SpriteRenderer> Sprite(float alpha) {
        auto renderer = SceneObject::Create("label")->AddComponent<Engine::SpriteRenderer>();
        // Has to be set before an element is added, since the alpha found on the sprite becomes
        // the upper bound of its fade.
        renderer->SetColor(Engine::Color::White.WithAlpha(alpha));
        return renderer;
    }

    /// Zooms as the camera does: a new level, and its clock started again.
    void ZoomTo(Level level) {
        // Writes the level directly and leaves the camera's distance alone, so a test sees the
        // fade without any camera move.
        Camera->CurrentZoomLevel = level;
        Camera->MapTime()->ResetTime();
    }

    Ref<GalaxyMapCamera> Camera;
    Ref<GalaxyMapElementController> Controller;
};

TEST_F(GalaxyMapElementsTest, ElementsFadeToTheirLevelsAndSpritesKeepTheirAlpha) {
    const auto sprite = Sprite(0.5f);
    Add<GalaxyMapSpriteElement>(sprite->GetSceneObject(), {Level::Middle});
    const auto never = Sprite(1);
    Add<GalaxyMapSpriteElement>(never->GetSceneObject(), {});
    const auto path = SceneObject::Create("line");
    const auto mesh = Engine::Mesh::CreateCube();
    path->AddComponent<Engine::MeshRenderer>()->SetMesh(mesh);
    const auto line = Add<GalaxyMapPathElement>(path, {Level::Middle, Level::Far});
    // At the far level only the line is allowed: the sprite lists just the middle level and the
    // third element lists none.
    StepFrames();
    EXPECT_EQ(Controller->ElementCount(), 3);
    EXPECT_FALSE(sprite->Enabled()) << "not at the far level";
    EXPECT_FALSE(never->Enabled());
    EXPECT_TRUE(path->GetComponent<Engine::MeshRenderer>()->Enabled());
    EXPECT_EQ(mesh->Colors().front().A, 1) << "a mesh without colours starts white";

    ZoomTo(Level::Middle);
    StepSeconds(2);
    EXPECT_TRUE(sprite->Enabled());
    EXPECT_NEAR(sprite->GetColor().A, 0.5f, 1e-3) << "never above the authored alpha";
    EXPECT_FALSE(never->Enabled()) << "no allowed levels: invisible at every level";

    ZoomTo(Level::Near);
    StepSeconds(2);
    EXPECT_FALSE(sprite->Enabled());
    EXPECT_FALSE(path->GetComponent<Engine::MeshRenderer>()->Enabled());
    EXPECT_LT(mesh->Colors().front().A, GalaxyMapElement::AlphaEpsilon);

    // Hiding takes an alpha strictly below the threshold. The faded line above was under it and
    // hidden; a value equal to it has to switch the renderer on again.
    line->Color.A = GalaxyMapElement::AlphaEpsilon;
    line->SetAlphaPerVertex();
    EXPECT_TRUE(path->GetComponent<Engine::MeshRenderer>()->Enabled()) << "exactly 1/256 stays visible";

    // At quit a sprite gets its authored colour back.
    Engine::World::Instance().BroadcastQuit();
    // The near level had left the sprite faded and disabled, and no frame has been stepped since,
    // so both the alpha and the enabled flag must come from the quit handling itself.
    EXPECT_NEAR(sprite->GetColor().A, 0.5f, 1e-6);
    EXPECT_TRUE(sprite->Enabled());
}

TEST_F(GalaxyMapElementsTest, SectorShapeHidesSwapsAndShowsWhenItsOwnerChanges) {
    const auto graph = [](const char* name) {
        auto graph = Make<Engine::AnimationGraph>();
        // "isVisible" starts at 1 and "isSelected" at 0. The opposite values read further down can
        // therefore only have been set by the controller.
        graph->Parameters = {{"isVisible", Engine::AnimatorParameterType::Bool, 1},
                             {"isSelected", Engine::AnimatorParameterType::Bool}};
        graph->States.push_back({name});
        return graph;
    };
    const auto sector = Push("sector", {With<FactionData>([](auto& d) { d.Faction = "Dominion"; })});
    const auto object = SceneObject::Create("gal_sector");
    const auto shape = object->AddComponent<SectorShapeController>();
    shape->ShapeAnimator = object->AddComponent<Engine::Animator>();
    shape->DominionOverride = graph("dom");
    shape->CommonwealthOverride = graph("cmw");
    shape->ConflictOverride = graph("conflict");
    shape->ConflictBetweenRoundsOverride = graph("between");
    shape->ConflictDefenderOverride = graph("defender");
    EntityComponent::Setup(*object, sector, *Services);
    StepFrames();
    EXPECT_EQ(shape->ShapeAnimator->Graph(), shape->DominionOverride) << "the first graph goes in at once";

    // A new owner starts a hide, and the graph is exchanged later. Selection does not wait for
    // that exchange.
    Push("sector", {With<FactionData>([](auto& d) { d.Faction = "Insurgency"; }), Make<SelectedInstanceData>()});
    EXPECT_FALSE(shape->ShapeAnimator->GetBool("isVisible"));
    EXPECT_TRUE(shape->ShapeAnimator->GetBool("isSelected")) << "at once, before the swap";
    // The old graph is still in place 0.5 s after the change and the new one is there at 0.7 s, so
    // the swap falls between the two. Swapping sooner would cut the hide short.
    StepSeconds(0.5);
    EXPECT_EQ(shape->ShapeAnimator->Graph(), shape->DominionOverride);
    StepSeconds(0.2);
    EXPECT_EQ(shape->ShapeAnimator->Graph(), shape->CommonwealthOverride);
    EXPECT_TRUE(shape->ShapeAnimator->GetBool("isVisible"));

    // Pushes an active conflict with the given defender and asks ChooseGraph directly, so the
    // delayed swap plays no part in the result.
    const auto conflict = [&](bool phase, const char* defender) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = With<ConflictSummaryData>([&](auto& d) {
            d.Active = true;
            d.DefendingFaction = defender;
            // A conflict without a phase summary is one between rounds.
            if (phase) d.CurrentConflictPhaseSummary = Make<ConflictPhaseSummaryData>();
        });
        return shape->ChooseGraph(Push("sector", {summary}));
    };
    // The player's own side, against which the defender is compared. The sector itself belongs to
    // "Insurgency" by now, so comparing with its owner would turn the last two results around.
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    EXPECT_EQ(conflict(false, "Dominion"), shape->ConflictBetweenRoundsOverride) << "whoever defends";
    EXPECT_EQ(conflict(true, "Insurgency"), shape->ConflictOverride);
    EXPECT_EQ(conflict(true, "Dominion"), shape->ConflictDefenderOverride);
}

TEST_F(GalaxyMapElementsTest, ATextHidesItsRendererAndALetterformItsTextTooWhenItFades) {
    const auto text = [](const char* name) {
        const auto label = SceneObject::Create(name)->AddComponent<Engine::WorldText>();
        label->SetTextColor(Engine::Color::White.WithAlpha(0.8f));
        return label;
    };
    const auto plain = text("plain"), letterform = text("letterform");
    // Both kinds get the same level and the same alpha of 0.8, so a difference between them comes
    // from the element type alone.
    Add<GalaxyMapTextElement>(plain->GetSceneObject(), {Level::Middle});
    Add<GalaxyMapLetterformElement>(letterform->GetSceneObject(), {Level::Middle});
    StepFrames();
    for (const auto& each : {plain, letterform}) {
        EXPECT_FALSE(each->GetRenderer()->Enabled()) << each->GetSceneObject()->Name() << ": not at the far level";
    }
    EXPECT_TRUE(plain->Enabled()) << "the plain kind switches only its renderer";
    EXPECT_FALSE(letterform->Enabled()) << "the letterform switches its text too";

    ZoomTo(Level::Middle);
    StepSeconds(2);
    for (const auto& each : {plain, letterform}) {
        EXPECT_TRUE(each->Enabled()) << each->GetSceneObject()->Name();
        EXPECT_TRUE(each->GetRenderer()->Enabled()) << each->GetSceneObject()->Name();
        EXPECT_NEAR(each->TextColor().A, 0.8f, 1e-3) << "up to the authored alpha";
    }
}

TEST_F(GalaxyMapElementsTest, ASectorsMapObjectMakesTheMapObjectsOfItsOwnPlanetsOnly) {
    const auto nodeType = [](SpaceNodeTemplateData::NodeTypeEnum type) {
        return DataList{With<SpaceNodeTemplateData>([&](auto& d) { d.NodeType = type; })};
    };
    Define("planet_tpl", nodeType(SpaceNodeTemplateData::NodeTypeEnum::Planet));
    Define("rock_tpl", nodeType(SpaceNodeTemplateData::NodeTypeEnum::Asteroid));
    // Defines an empty "<id>_def" and pushes an entity based on it, with its sector, a default
    // position and the template that gives its node type.
    const auto node = [&](const char* id, const char* sector, const char* nodeTemplate) {
        Define(fmt::format("{}_def", id), {});
        Push(id,
             {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); }), Make<PositionData>(),
              With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; })},
             fmt::format("{}_def", id));
    };
    node("home", "sector", "planet_tpl");
    // Pushed again to replace the default position with one that has two different, non-zero
    // coordinates.
    Push("home", {With<PositionData>([](auto& d) { d.Position = {3, 4}; })});
    // One node fails by type and the next by sector, so "home" is the only one that meets both
    // conditions.
    node("rock", "sector", "rock_tpl");
    node("abroad", "elsewhere", "planet_tpl");
    // The map's types as the game registers them, with the set-up of a planet's object and the shaders' parameters.
    RegisterWorldMapTypes(Engine::ContentTypes());
    ASSERT_TRUE(Engine::ShaderProperties::Globals().FindFloat("_AlbedoMultiplier"));
    EXPECT_EQ(*Engine::ShaderProperties::Globals().FindFloat("_AlbedoMultiplier"), 1);
    const auto shape = SceneObject::Create("gal_sector");
    shape->SetActive(false);
    const auto container = SceneObject::Create("poi_container", shape);
    // A different scale on each axis, so that a mixed-up or uniform correction would show.
    container->GetTransform()->SetLocalScale({2, 4, 8});
    const auto sector = Push("sector", {With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; })});
    // Points to the same object as "sector", so a planet let through from elsewhere would have
    // this container to land in and would raise the child count.
    Push("elsewhere", {With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; })});
    // Added while the object is inactive and bound to its entity before activation. The component
    // looks for that binding when it starts, as the unbound case at the end shows.
    shape->AddComponent<GalaxyMapSector>();
    EntityComponent::Setup(*shape, sector, *Services);
    shape->SetActive(true);
    StepFrames();
    ASSERT_EQ(container->ChildCount(), 1);
    EXPECT_EQ(container->GetChild(0)->Name(), "poi_home_def");
    // The planet's object stands at its place in the sector, keeps a unit scale in the world, binds to its entity
    // and shows the pedestal.
    const auto poi = container->GetChild(0);
    ASSERT_TRUE(poi->GetComponent<GalaxyMapPOIComponent>());
    EXPECT_EQ(poi->GetComponent<EntityComponent>()->Entity->UniqueId(), EntityId("home"));
    EXPECT_TRUE(poi->GetComponent<EntityIdRelativeBindingComponent>());
    EXPECT_EQ(poi->GetComponent<AssetInstantiator>()->PrefabName(), "gal_Pedestal");
    // The map position (3, 4) becomes x and z, with y at 0. It is a local position, so the
    // container's scale still applies to it.
    EXPECT_EQ(poi->GetTransform()->LocalPosition(), Vector3(3, 0, 4));
    // The inverse of the container's scale on each axis: 1/2, 1/4 and 1/8. Multiplied by 2, 4 and
    // 8 this gives 1 in the world.
    EXPECT_EQ(poi->GetTransform()->LocalScale(), Vector3(0.5f, 0.25f, 0.125f));

    // Has to exist before the frame in which the unbound sector starts, or the message would be
    // missed.
    LogCapture log;
    SceneObject::Create("unbound")->AddComponent<GalaxyMapSector>();
    StepFrames();
    EXPECT_TRUE(log.Contains("Could not find entity component"));
    // Without an entity the component only logs; the container filled earlier keeps its single
    // child.
    EXPECT_EQ(container->ChildCount(), 1);
}

}  // namespace
}  // namespace Brask
