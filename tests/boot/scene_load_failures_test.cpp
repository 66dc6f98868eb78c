/*
 * Checks how four screens' scene loaders behave when their scene cannot be had, and when the
 * player's own data comes late. The fixture publishes the scenes, registers the services that the
 * loaders look up and creates the player and sector entities from which scene names follow. Both
 * tests drive a loader by hand: BeginLoading once, then Update, whose true answer means that
 * loading has ended, with frames stepped in between. Errors gather in a list shared by the whole
 * test, so the first test clears it before each loader, while the second expects it to stay empty.
 */
#include <gmock/gmock.h>

#include "components/definitions/factions.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "content_fixture.h"
#include "definitions/definition_database.h"
#include "definitions/faction_config_provider_service.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "navigation/unit_scenes/unit_scene_states.h"
#include "network/errors/error_info.h"
#include "network/view/visibility_service.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/overview_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// A Dominion player whose galaxy map, base, ship training and sector scenes lie in one bundle, and the view of the
/// player's own data, which the test says has come or not.
class SceneLoads : public ContentFixture {
protected:
    void SetUp() override {
        // Four YAML documents in one maps.yaml, so a single failed download takes all four scenes
        // away. Each scene name must match the one set below: Galaxy_scn and Train_scn on the
        // faction's configuration, Base_scn on the base service, Sector_scn on the sector's
        // entity.
        Publish({{"bundles/maps/bundle.yaml", "tags: [starter_dlc]"},
                 {"bundles/maps/maps.yaml",
                  "scene: Galaxy_scn\nobjects: [{name: Stars}]\n---\nscene: Train_scn\nobjects: [{name: Dock}]\n---\n"
                  "scene: Base_scn\nobjects: [{name: Ground}]\n---\nscene: Sector_scn\nobjects: [{name: "
                  "AsteroidFields}]"}});
        SetUpBundles();
        // The template's name ends in the faction that the player's summary names further down;
        // change one and the other must follow, or the player's faction has no configuration to
        // take scene names from.
        auto faction = Make<EntityTemplate>("factionconfig_Dominion");
        const auto config = faction->AddData<FactionConfigurationData>();
        config->GalaxyMapSceneName = "Galaxy_scn";
        config->TrainUnitsSceneName = "Train_scn";
        m_database->AddDefinition(faction->Name(), faction);
        m_services->Register<IDefinitionDatabase>(m_database);
        m_services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*m_services, m_database))
            ->Initialize();
        // The same id gets the summary entity below, which is how the local player comes to belong
        // to Dominion.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        m_services->Register<IViewService>(m_views);
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services))
            ->SetSceneInPlaceOfBase("Base_scn");
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = "Dominion";
        m_services->EntityManager()->CreateEntity(m_me, nullptr, {summary});
        auto scene = Make<SceneData>();
        scene->SceneName = "Sector_scn";
        m_services->EntityManager()->CreateEntity(EntityId("sector-1"), nullptr, {scene});
        // One update after both entities are created, so that a test starts with them already
        // processed.
        m_services->EntityManager()->Update();
    }

    /// The sector map's root state entered for "sector-1", with what it tells as it opens.
    Ref<SectorMapRootNavState> EnterSector() {
        // These services are registered here and not in SetUp, so a test that never enters the
        // sector runs without them. They come before the state is made, which reaches them through
        // its context.
        m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
        m_services->Register<IVisibilityService>(Make<VisibilityService>());
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        m_services->Register<ITriggerableMessageService>(Make<TriggerableMessageService>(*m_services));
        m_services->Register<IOverviewService>(Make<OverviewService>(*m_services));
        const auto object = Engine::SceneObject::Create("Sector Map");
        const auto context = Make<StatelyContext>(Make<PropertyBlock>());
        context->Services = m_services;
        const auto root = object->AddComponent<SectorMapRootNavState>();
        root->Initialize(context, object->AddComponent<StatelyState>());
        // Names the entity that SetUp created with Sector_scn. It has to be set before
        // OnStateEnter, which opens the map for the sector named at that moment.
        root->CurrentSectorEntityId = "sector-1";
        root->OnStateEnter();
        return root;
    }

    /// The bundle's file as the content server holds it.
    std::string Remote() {
        return "Android/" + m_bundles->AssetManifestInstance()->AssetBundles.At("maps")->File()->FileName().Str();
    }
    /// The content errors told so far, by their texts.
    std::vector<std::string> Told() {
        std::vector<std::string> texts;
        for (const auto& error : Errors()) {
            // Errors of other types are left out. What remains may still come from more than one
            // source, so the callers pick theirs by its text.
            if (error.Is<DlcErrorInfo>()) texts.push_back(error->Description.Str());
        }
        return texts;
    }

    const EntityId m_me{"me"};
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<CountingViews> m_views = Make<CountingViews>();
};

// A scene that the bundles cannot load is told once by its loader as a content error, beside the bundle manager's own
// report, and the loader never reports it loaded: the base and the ship training naming their scenes, the galaxy map
// with the load's own text, the sector map with its own.
TEST_F(SceneLoads, AScreensSceneThatCannotLoadIsToldOnceAndItsLoadNeverEnds) {
    // The manifest is already in place and goes on naming the scenes; it is the bundle's file that
    // answers with a server error.
    Serve(Remote(), {DevServer::Response::Text("", 500)});
    const auto galaxy = Engine::SceneObject::Create("Galaxy Map")->AddComponent<GalaxyMapNavState>();
    const auto base = Engine::SceneObject::Create("Base")->AddComponent<PlayerBaseNavState>();
    // Each loader stands with the start of the text it must tell. The galaxy map's stops at the
    // bracket, since the rest is the load's own wording. EnterSector runs while this list is
    // built, so whatever it tells is cleared before the first loader begins.
    const std::vector<std::pair<Ref<IStateAssetLoader>, std::string>> loaders{
        {Make<PlayerBaseStateAssetLoader>(*m_services, base), "Failed to load base scene Base_scn"},
        {Make<GalaxyStateAssetLoader>(*m_services, *galaxy), "Failed to load scene: Galaxy_scn. Asset Bundle ["},
        {Make<UnitSceneStateAssetLoader>(*m_services, UnitSceneStateAssetLoader::UnitScene::TrainUnits),
         "Failed to load scene Train_scn"},
        {EnterSector()->GetSectorMapStateAssetLoader(), "Failed to load sector scene"}};
    for (const auto& [loader, text] : loaders) {
        SCOPED_TRACE(text);
        m_state->Errors.clear();
        // The capture names `text` anew because not every compiler lets a lambda capture a
        // structured binding directly. Comparing by prefix leaves out reports that begin
        // otherwise.
        const auto byTheLoader = [&, &text = text] {
            return std::ranges::count_if(Told(), [&](const std::string& told) { return told.starts_with(text); });
        };
        loader->BeginLoading();
        ASSERT_TRUE(Await([&] { return byTheLoader() > 0; })) << testing::PrintToString(Told());
        // Further frames give a second report time to turn up, so that the count below means once,
        // and not merely once so far.
        StepFrames(3);
        EXPECT_EQ(byTheLoader(), 1);
        EXPECT_FALSE(loader->Update(0));
        StepFrames(3);
        EXPECT_FALSE(loader->Update(0)) << "it never ends";
    }
}

// The ship training's scene stays back, loaded or not, until the player's own data has come.
TEST_F(SceneLoads, TheShipTrainingWaitsForThePlayersOwnData) {
    // The fixture registered this same object as the view service, so flipping the flag here and
    // below reaches the loader.
    m_views->PlayerReady = false;
    const auto loader = Make<UnitSceneStateAssetLoader>(*m_services, UnitSceneStateAssetLoader::UnitScene::TrainUnits);
    loader->BeginLoading();
    const Ref<IAssetBundleInstance> bundle = m_bundles->AssetManifestInstance()->AssetBundles.At("maps");
    // Waiting for the bundle first rules out the download as the reason for the refusals that
    // follow: from here on, the player's data is all that holds the loader back.
    ASSERT_TRUE(Await([&] { return bundle->Status() == AssetStatus::Loaded; }));
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(loader->Update(0));
        StepFrames();
    }
    EXPECT_FALSE(Engine::Scenes::Find("Train_scn")) << "held back while the player's data is on its way";
    m_views->PlayerReady = true;
    // The same loader goes on without a second BeginLoading; Await calls Update until it answers
    // true.
    EXPECT_TRUE(Await([&] { return loader->Update(0); }));
    EXPECT_TRUE(Engine::Scenes::Find("Train_scn"));
    EXPECT_THAT(Told(), testing::IsEmpty());
}

}  // namespace
}  // namespace Brask
