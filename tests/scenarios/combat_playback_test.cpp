#include "app/application_state.h"
#include "cinematics/cinematic_player.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "cinematics/combat_cinematics.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/constants.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/services/i_local_player_service.h"
#include "devserver/game_backend.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/view/i_view_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/game_scenario.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

using Engine::Scenes;

/// A fight at a node, as the activity view shows it: the narrator tells the node's round, and the
/// panorama cuts to combat cinematics for its major events.
class CombatPlayback : public GameScenario {
protected:
    void EnterTheGame() {
        Start();
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap("DominionButton");
        Tap("NextButton");
        Type("Name/InputField", "Kestrel");
        Tap("NextButtonContainer");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    }

    static Json Unit(const char* type) {
        const Json blaster = {{"amounts_keys", {"Blaster"}}, {"amounts_values", {240.0}}};
        return {{"type", type},
                {"arrived_count", 2},
                {"present_count", 8},
                {"fighting_count", 8},
                {"final_count", 5},
                {"max_health", 320.0},
                {"initial_health", 320.0},
                {"final_health", 200.0},
                {"raw_damage_output", blaster},
                {"hull_damage_received", blaster}};
    }

    /// A node of the server's galaxy that the player's client watches, as the activity view does.
    std::string WatchANode() {
        std::string node;
        m_server.Invoke([&] { node = m_server.Game().Live().Galaxy()->Sectors.front()->SpaceNodes.front()->Id.Str(); });
        Services().GetProvider<IViewService>()->SubscribeToSpaceNode(String(node));
        return node;
    }

    /// A round of six seconds from now at the node, pushed on the node's subscription as the server pushes it.
    void PushRound(const std::string& node, int round) {
        const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
        Json sides = Json::array();
        for (const auto& [faction, unit] : {std::pair{"Dominion", "ship_dominion_starfighter"},
                                            std::pair{"Insurgency", "ship_insurgent_starfighter"}}) {
            sides.push_back({{"faction", faction}, {"unit_type_summaries", {Unit(unit)}}});
        }
        m_server.Push(node, {{"CombatRoundSummary",
                              {{"message_template", {{"identifier", node}}},
                               {"round_number", round},
                               {"start_time", now},
                               {"end_time", now + 6000},
                               {"faction_summaries", sides}}}});
    }

    static Ref<RuntimeEntity> Node(const std::string& id) {
        return Services().EntityManager()->GetEntity(EntityId(String(id)));
    }

    /// A watched node once the server has pushed it the first round of a fight; null if the round never came.
    Ref<RuntimeEntity> WatchANodeInItsFirstRound() {
        const std::string nodeId = WatchANode();
        EXPECT_TRUE(Await([&] { return Node(nodeId) != nullptr; })) << Log();
        PushRound(nodeId, 1);
        EXPECT_TRUE(Await([&] { return Node(nodeId) && Node(nodeId)->Current<CombatRoundSummaryData>(); })) << Log();
        return Node(nodeId);
    }

    /// The narrator, as the activity view registers it, and the settings it tells a round by.
    Ref<CombatRoundNarratorService> RegisterTheNarrator() {
        const auto constants = Services().GetProvider<ISharedConstantsService>()->CinematicsSettings();
        EXPECT_TRUE(constants && constants->BattleNarratorSettings);
        if (!constants || !constants->BattleNarratorSettings) return nullptr;
        m_narratorSettings = constants->BattleNarratorSettings;
        const auto narrator = Make<CombatRoundNarratorService>(IServiceContext::Instance());
        Services().RegisterServiceProvider<ICombatRoundNarratorService>(narrator);
        return narrator;
    }

    /// Each major event's time and what it tells.
    static std::vector<String> Told(const CombatRoundNarrative& narrative) {
        std::vector<String> told;
        for (const auto& event : narrative.MajorEvents) {
            for (const auto& d : event->Description) {
                told.push_back(fmt::format("{} {} {} {} {}", event->Time, d->SubjectTemplate, EnumName(d->Verb),
                                           d->OtherTemplate, d->SubjectAmount));
            }
        }
        for (const auto& event : narrative.MinorEvents) told.push_back(fmt::format("{}", event->Time));
        return told;
    }

    /// The panorama of the node, as the activity view opens it, with the game's own scene rules and combat
    /// cinematics, once it has started.
    void OpenThePanorama(const Ref<RuntimeEntity>& node) {
        auto& services = Services();
        const auto constants = services.GetProvider<ISharedConstantsService>()->CinematicsSettings();
        ASSERT_TRUE(constants);
        const auto bundles = services.GetProvider<IAssetBundleManager>();
        m_rulesHandle = bundles->RequestAsset<Engine::SceneObject>("ActivityViewCinematics");
        m_configHandle = bundles->RequestAsset<CombatCinematicsConfig>(constants->CombatCinematicsConfig);
        ASSERT_TRUE(Await([&] {
            return m_rulesHandle->Status() == AssetStatus::Loaded && m_configHandle->Status() == AssetStatus::Loaded;
        })) << Log();
        m_rules = Engine::Instantiate(m_rulesHandle->Asset().As<Engine::SceneObject>());
        const auto rule = m_rules->GetComponent<ActivityViewSceneRules>()->ChooseRule(nullptr, &services);
        m_panorama = Make<PanoramaCinematicsManager>(IServiceContext::Instance(), rule, "", node);
        m_panorama->CombatCinematicsConfig = m_configHandle->Asset().As<CombatCinematicsConfig>();
        bool started = false;
        m_panorama->LoadPanorama([&] { started = true; });
        ASSERT_TRUE(Await([&] { return started; })) << Log();
    }
    /// Leaves the panorama as the activity view does when it closes.
    void CloseThePanorama() {
        const auto bundles = Services().GetProvider<IAssetBundleManager>();
        m_panorama->Dispose();
        Engine::DestroyNow(m_rules);
        bundles->ReleaseAssetHandle(m_rulesHandle);
        bundles->ReleaseAssetHandle(m_configHandle);
    }

    Ref<IAssetHandle> m_rulesHandle, m_configHandle;
    Ref<Engine::SceneObject> m_rules;
    Ref<PanoramaCinematicsManager> m_panorama;
    Ref<BattleNarratorSettingsData> m_narratorSettings;
};

TEST_F(CombatPlayback, ARoundIsToldAlikeEachTimeAndCutsToACombatCinematicAndBack) {
    EnterTheGame();
    // The node's round, as the server pushes it to a client that watches the node.
    const auto node = WatchANodeInItsFirstRound();
    ASSERT_TRUE(node && node->Current<CombatRoundSummaryData>());

    // The narrator, as the activity view sets it up.
    auto& services = Services();
    const auto narrator = RegisterTheNarrator();
    ASSERT_TRUE(narrator);
    const auto& settings = *m_narratorSettings;
    narrator->SetupNarrativeForRound(node->Current<CombatRoundSummaryData>(), settings);
    const auto first = Told(*narrator->Narrative);
    ASSERT_FALSE(first.empty());
    narrator->SetupNarrativeForRound(nullptr, settings);
    narrator->SetupNarrativeForRound(node->Current<CombatRoundSummaryData>(), settings);
    EXPECT_EQ(Told(*narrator->Narrative), first) << "one round, one narrative";

    // The panorama of the node, with the game's own scene rules and combat cinematics.
    ASSERT_NO_FATAL_FAILURE(OpenThePanorama(node));
    const auto& panorama = m_panorama;
    EXPECT_EQ(panorama->PanoramaState(), PanoramaStates::Combat);
    narrator->MajorEventTriggered.Add(Bind(panorama, &PanoramaCinematicsManager::NarratorServiceOnEventTriggered));

    // The first major event is due at once; its cinematic plays and hands back to the panorama.
    narrator->Update();
    ASSERT_TRUE(Await([] { return Scenes::Find("Combat_Strafe") != nullptr; })) << Log();
    ASSERT_TRUE(Await([&] { return !panorama->CamerasOn(); })) << Log();
    ASSERT_TRUE(Await([&] { return panorama->CamerasOn() && !Scenes::Find("Combat_Strafe"); })) << Log();

    // Leaving during the next cinematic leaves no scene, count or player behind.
    panorama->CombatCinematics()->PlayCinematicForEvent(*narrator->Narrative->MajorEvents.back());
    Step(3);
    CloseThePanorama();
    services.UnregisterServiceProvider<ICombatRoundNarratorService>(narrator);
    Step(5);
    const auto cinematics = services.GetProvider<ICinematicService>();
    for (const char* name : {"Panorama_Main", "Combat_Strafe", "Pano_Setup_Main", "Combat_Setup_Strafe"}) {
        EXPECT_FALSE(Scenes::Find(name)) << name;
        EXPECT_EQ(cinematics->SceneCountForCinematic(name), 0) << name;
    }
    EXPECT_FALSE(cinematics->IsCinematicPlaying());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The view closed while a combat cinematic still loads, as when the game stops in the middle of a fight: the load
// given up lets go of the player that waited on it, which would otherwise hold it, and through it the whole game, for
// ever, and leaves none of its scenes loaded.
TEST_F(CombatPlayback, ACombatCinematicLeftWhileItLoadsIsLetGo) {
    EnterTheGame();
    const auto node = WatchANodeInItsFirstRound();
    ASSERT_TRUE(node && node->Current<CombatRoundSummaryData>());
    auto& services = Services();
    const auto narrator = RegisterTheNarrator();
    ASSERT_TRUE(narrator);
    narrator->SetupNarrativeForRound(node->Current<CombatRoundSummaryData>(), *m_narratorSettings);
    ASSERT_FALSE(narrator->Narrative->MajorEvents.empty());
    ASSERT_NO_FATAL_FAILURE(OpenThePanorama(node));
    const auto& panorama = m_panorama;

    panorama->CombatCinematics()->PlayCinematicForEvent(*narrator->Narrative->MajorEvents.front());
    const WeakRef<CinematicPlayer> loading = panorama->CombatCinematics()->CurrentPlayer();
    ASSERT_TRUE(loading.Lock());
    ASSERT_TRUE(Await([] { return Scenes::Find("Combat_Strafe") != nullptr; })) << Log();
    CloseThePanorama();
    services.UnregisterServiceProvider<ICombatRoundNarratorService>(narrator);
    Step(5);
    EXPECT_FALSE(loading.Lock()) << "the cinematic left is still held";
    EXPECT_FALSE(Scenes::Find("Combat_Strafe"));
    // The setup scene that was on its way when the load was given up still arrives, and goes again.
    bool arrived = false;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        arrived |= Scenes::Find("Combat_Setup_Strafe") != nullptr;
    }
    EXPECT_FALSE(Scenes::Find("Combat_Setup_Strafe")) << (arrived ? "it arrived and stayed" : "it was there");
}

}  // namespace
}  // namespace Brask
