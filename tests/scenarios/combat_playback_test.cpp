#include "app/application_state.h"
#include "boot/content/i_asset_bundle_manager.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/constants.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/player/i_local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/game_scenario.h"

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

    static Ref<UnitTypeCombatRoundSummaryData> Unit(const char* type) {
        auto unit = Make<UnitTypeCombatRoundSummaryData>();
        unit->Type = type;
        unit->ArrivedCount = 2;
        unit->PresentCount = unit->FightingCount = 8;
        unit->FinalCount = 5;
        unit->MaxHealth = unit->InitialHealth = 320;
        unit->FinalHealth = 200;
        unit->RawDamageOutput = Make<DamageAmountsData>();
        unit->RawDamageOutput->Amounts = {{DamageType::Blaster, 240}};
        unit->HullDamageReceived = Make<DamageAmountsData>();
        unit->HullDamageReceived->Amounts = {{DamageType::Blaster, 240}};
        return unit;
    }

    /// A round of six seconds from now at the node, with its summary.
    static void ApplyRound(const char* node, int round) {
        const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
        auto summary = Make<CombatRoundSummaryData>();
        summary->RoundNumber = round;
        summary->StartTime = now;
        summary->EndTime = now + 6000;
        for (const auto& [faction, unit] : {std::pair{"Dominion", "ship_dominion_starfighter"},
                                            std::pair{"Insurgency", "ship_insurgent_starfighter"}}) {
            auto side = Make<FactionCombatRoundSummaryData>();
            side->Faction = faction;
            side->UnitTypeSummaries = {Unit(unit)};
            summary->FactionSummaries.push_back(side);
        }
        Services().EntityManager()->UpdateEntityData(EntityId(node), "", {Make<SpaceNodeSummaryData>(), summary});
    }

    static Ref<RuntimeEntity> Node(const char* id) { return Services().EntityManager()->GetEntity(EntityId(id)); }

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
};

TEST_F(CombatPlayback, ARoundIsToldAlikeEachTimeAndCutsToACombatCinematicAndBack) {
    EnterTheGame();
    // The node's round, as the view service applies the records that the server pushes for a watched node.
    // TODO(SpaceNodeEndpoint): push the records on the node's subscription once the dev server serves space nodes;
    // records pushed there now do not reach the store.
    ApplyRound("node_fight", 1);
    ASSERT_TRUE(Await([] { return Node("node_fight") && Node("node_fight")->Current<CombatRoundSummaryData>(); }))
        << Log();
    const auto node = Node("node_fight");

    // The narrator, as the activity view sets it up.
    auto& services = Services();
    const auto narrator = Make<CombatRoundNarratorService>(IServiceContext::Instance());
    services.RegisterServiceProvider<ICombatRoundNarratorService>(narrator);
    const auto constants = services.GetProvider<ISharedConstantsService>()->CinematicsSettings();
    ASSERT_TRUE(constants && constants->BattleNarratorSettings);
    const auto& settings = *constants->BattleNarratorSettings;
    narrator->SetupNarrativeForRound(node->Current<CombatRoundSummaryData>(), settings);
    const auto first = Told(*narrator->Narrative);
    ASSERT_FALSE(first.empty());
    narrator->SetupNarrativeForRound(nullptr, settings);
    narrator->SetupNarrativeForRound(node->Current<CombatRoundSummaryData>(), settings);
    EXPECT_EQ(Told(*narrator->Narrative), first) << "one round, one narrative";

    // The panorama of the node, with the game's own scene rules and combat cinematics.
    const auto bundles = services.GetProvider<IAssetBundleManager>();
    const auto rulesHandle = bundles->RequestAsset<Engine::SceneObject>("ActivityViewCinematics");
    const auto configHandle = bundles->RequestAsset<CombatCinematicsConfig>(constants->CombatCinematicsConfig);
    ASSERT_TRUE(Await([&] {
        return rulesHandle->Status() == AssetStatus::Loaded && configHandle->Status() == AssetStatus::Loaded;
    })) << Log();
    const auto rules = Engine::Instantiate(rulesHandle->Asset().As<Engine::SceneObject>());
    const auto rule = rules->GetComponent<ActivityViewSceneRules>()->ChooseRule(nullptr, &services);
    const auto panorama = Make<PanoramaCinematicsManager>(IServiceContext::Instance(), rule, "", node);
    panorama->CombatCinematicsConfig = configHandle->Asset().As<CombatCinematicsConfig>();
    bool started = false;
    panorama->LoadPanorama([&] { started = true; });
    ASSERT_TRUE(Await([&] { return started; })) << Log();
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
    panorama->Dispose();
    services.UnregisterServiceProvider<ICombatRoundNarratorService>(narrator);
    Engine::DestroyNow(rules);
    bundles->ReleaseAssetHandle(rulesHandle);
    bundles->ReleaseAssetHandle(configHandle);
    Step(5);
    const auto cinematics = services.GetProvider<ICinematicService>();
    for (const char* name : {"Panorama_Main", "Combat_Strafe", "Pano_Setup_Main", "Combat_Setup_Strafe"}) {
        EXPECT_FALSE(Scenes::Find(name)) << name;
        EXPECT_EQ(cinematics->SceneCountForCinematic(name), 0) << name;
    }
    EXPECT_FALSE(cinematics->IsCinematicPlaying());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
