/*
 * Exercises the panorama shown behind a node, and the combat cinematics that interrupt it, on
 * packed game content and the real bundle manager. PanoramaTest builds the services, the unit
 * definitions and one node entity; tests alter that node's data, open the panorama or notify it
 * through EntityModified, then read the outcome from the live scenes: timeline, ships, cameras,
 * sounds. Loading takes frames, so tests step the engine until a callback or state arrives. Extra
 * services are registered before the object that needs them is made. Two derived fixtures add a
 * recorded sound device and an offscreen display.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/register_types.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_utility.h"
#include "cinematics/activity_view/activity_view_scene_loaders.h"
#include "cinematics/art/cinematic_camera_chooser.h"
#include "cinematics/art/cinematic_skybox_constraint.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/cinematic_loaders.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematic_ship_pool.h"
#include "cinematics/cinematics_manager.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/items.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/combat.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "core/files.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/timeline/virtual_camera.h"
#include "flow/flow.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "services/game/audio/audio_bank_manager.h"
#include "services/game/audio/audio_config.h"
#include "services/game/audio/audio_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/preferences/user_preference_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/space_node_data_service.h"
#include "support/engine_fixture.h"
#include "support/game/quiet_audio.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "support/temp_folder.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using Engine::PlayableDirector;
using Engine::Scenes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// A clock that stands still until a test writes Millis. Stepping frames advances the engine but
// not this time, so a round made by Fight(), which runs from 1,000,000 to 1,004,000, remains at
// its start however many frames pass.
class ManualTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 1'000'000;
};

/// The game's own cinematics bundle over the real bundle manager, with the cinematic service and its manager.
class PanoramaTest : public EngineFixture {
protected:
    PanoramaTest() : PanoramaTest(nullptr) {}
    /// Runs `before` first of all, before any sound is made.
    explicit PanoramaTest(const std::function<void()>& before,
                          Engine::RuntimeOptions options = {.Display = Engine::DisplayMode::None})
        : EngineFixture(options) {
        // The engine fixture and this class's own members already exist here, but a derived
        // fixture's members do not. A function passed in by a derived class may therefore use
        // static functions but no members of that class.
        if (before) before();
        // Comes ahead of the asset loads at the end of this constructor, since the loaded objects
        // carry the game's own components, such as ActivityViewSceneRules.
        RegisterTypes(Engine::ContentTypes());
        // Keys are paths inside the content folder. "models" and "skybox" occur twice without
        // clashing: once as a file, bundles/cinematics/models.yaml, and once as a folder whose
        // files become bundles/cinematics/models/ plus the file name.
        Map<String, String> files;
        for (const char* file : {"bundle", "materials", "meshes", "models", "rules", "scenes", "skybox", "sounds"}) {
            const String name = String("bundles/cinematics/") + file + ".yaml";
            files.Add(name, PackedContent::GameFile(std::string_view(name)));
        }
        // The ships' models and the skies' images, which the bundle's objects name.
        for (const std::string folder : {"models", "skybox"}) {
            const Path folderPath = PackedContent::CheckoutFolder() / "content/bundles/cinematics" / folder;
            for (const auto& entry : std::filesystem::directory_iterator(folderPath)) {
                const Bytes file = ReadFile(entry.path());
                // The size is passed along with the pointer because these files are binary. A
                // string view built from the pointer alone would end at the first zero byte.
                files.Add(String("bundles/cinematics/" + folder + "/") + entry.path().filename().string(),
                          String(std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
            }
        }
        m_content = PackedContent::FromFiles(files);
        ApplicationManager::InitializeOnLoadBeforeScene();
        const auto application = m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        const Path file = m_content->BundleFile("cinematics");
        // The bundle has to lie in the DLC folder before the manager is initialised. copy_file
        // without options throws if the target exists, so the folder must not already hold this
        // bundle when a test starts.
        std::filesystem::copy_file(file, DlcUtility::DlcFolder() / file.filename());
        const auto manifest =
            Make<AssetManifestInstance>(FromJson<AssetManifest>(m_content->Manifest()), std::vector<String>(), "");
        // Dependencies are resolved before the manager receives the manifest, because assets are
        // requested from it further down in this same constructor.
        manifest->ResolveDependencies();
        m_bundles->Initialize(application, nullptr, "", manifest, nullptr);

        // The instance is one global, pointed at this test's services so that code which looks
        // services up there finds the same ones as code handed m_services. Two of these fixtures
        // can't be alive together; the destructor sets the global back to null.
        IServiceContext::Instance() = m_services;
        // Both services are given the same database object that the fixture keeps, which is still
        // without units here. Definitions that are added later, below or in a test, go into that
        // shared object.
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_definitions));
        m_services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(m_definitions));
        m_services->Register<ITimeProvider>(m_time);
        m_services->Register<ICinematicService>(m_cinematics);
        m_narrator = m_services->Register<ICombatRoundNarratorService>(Make<CombatRoundNarratorService>(m_services));
        Engine::SceneObject::Create("Cinematics")->AddComponent<CinematicsManager>();
        // Each row gives a unit, its model, its class and its faction. The two mining vessels
        // share the model cin_miner, which the pool test depends on, while fighters and cruisers
        // have a different model for each faction.
        for (const auto& [unit, model, shipClass, faction] :
             {std::tuple{"fighter", "cin_starfighter", ShipClass::Starfighter, "Dominion"},
              std::tuple{"fighter_insurgent", "cin_starfighter_insurgent", ShipClass::Starfighter, "Insurgency"},
              std::tuple{"mining_vessel_dominion", "cin_miner", ShipClass::Miner, "Dominion"},
              std::tuple{"mining_vessel_insurgent", "cin_miner", ShipClass::Miner, "Insurgency"},
              std::tuple{"cruiser", "cin_capitalship", ShipClass::CapitalShip, "Dominion"},
              std::tuple{"cruiser_insurgent", "cin_capitalship_insurgent", ShipClass::CapitalShip, "Insurgency"}}) {
            auto definition = Make<UnitDefinitionData>();
            definition->Unit = Make<UnitData>();
            definition->Unit->Faction = faction;
            definition->Unit->CinematicPrefab = model;
            definition->Unit->CinematicClass = shipClass;
            definition->Unit->Classes = {shipClass};
            const auto entity = Make<EntityTemplate>(unit);
            entity->AddData(definition);
            m_definitions->AddDefinition(unit, entity);
        }
        // The node starts with a summary but no fleets and no fight, which is the state that the
        // panorama shows as Empty.
        m_node->AddData(Make<SpaceNodeSummaryData>());
        m_config = LoadAsset<CombatCinematicsConfig>("combat_cinematics");
        // The rules are components, so the loaded object is instantiated first and the rule is
        // then taken from the live copy.
        const auto rules = Engine::Instantiate(LoadAsset<Engine::SceneObject>("ActivityViewCinematics"));
        m_rule = rules->GetComponent<ActivityViewSceneRules>()->ChooseRule(nullptr, m_services.Get());
    }

    // The order matters: the panorama lets go of its scenes first, three frames let that unloading
    // run while the bundle manager still works, and the global service context is cleared last. A
    // test that disposes of the panorama itself sets m_panorama to null to skip the first step.
    ~PanoramaTest() override {
        if (m_panorama) m_panorama->Dispose();
        StepFrames(3);
        m_bundles->Dispose();
        IServiceContext::Instance() = nullptr;
    }

    template <class T>
    Ref<T> LoadAsset(const char* name) {
        // The asset is taken from the handle before the handle is released, and the returned Ref
        // carries it from then on. Releasing matters to the background loader test, which expects
        // no temporary resources to be left over. A load that never finishes is recorded as a
        // failure under the asset's name, and the function carries on.
        const auto handle = m_bundles->RequestAsset<T>(name);
        EXPECT_TRUE(StepUntil([&] { return handle->Status() == AssetStatus::Loaded; })) << name;
        auto asset = handle->Asset().template As<T>();
        m_bundles->ReleaseAssetHandle(handle);
        return asset;
    }

    // Replaces m_panorama without disposing of an earlier one, so a test that opens a second
    // panorama has to dispose of the first. The ASSERT ends this helper, not the test that called
    // it.
    void OpenPanorama() {
        m_panorama = Make<PanoramaCinematicsManager>(m_services, m_rule, "", m_node);
        // The configuration has to be set by hand here; outside this helper,
        // ActivityViewBackgroundPanoramaLoader is what supplies it, as its own test below shows.
        m_panorama->CombatCinematicsConfig = m_config;
        bool started = false;
        m_panorama->LoadPanorama([&] { started = true; });
        ASSERT_TRUE(StepUntil([&] { return started; }));
    }

    /// The timeline that the panorama's one setup plays now; empty when none plays.
    static String PlayingTimeline() {
        const auto scene = Scenes::Find("Panorama_Main");
        if (!scene) return "";
        for (const auto& director : Scenes::FindComponents<PlayableDirector>(Engine::Include::ActiveOnly)) {
            // A combat cinematic has directors of its own in another scene, so the scene is
            // compared as well as the play state. The first director that matches gives the
            // answer.
            if (director->GetSceneObject()->GetScene() == scene && director->Enabled() &&
                director->State() == PlayableDirector::PlayState::Playing) {
                return director->Timeline()->Name();
            }
        }
        return "";
    }

    // Adds a new faction entry at the end on each call and never merges, so FactionUnitStatus is
    // indexed in the order of the calls. It doesn't notify the panorama: call it before
    // OpenPanorama, or follow it with EntityModified.
    void Station(const char* faction, const char* unit, int count) {
        auto fleets = m_node->CurrentOrAdd<FleetActivityDetailData>();
        auto status = Make<FactionUnitStatusData>();
        status->Faction = faction;
        auto units = Make<UnitStatusData>();
        units->Unit = unit;
        units->TotalActiveCount = count;
        status->UnitStatus = {units};
        fleets->FactionUnitStatus.push_back(status);
    }

    // Counts over all loaded scenes, so ships in a combat cinematic are included along with the
    // panorama's. The template has to match exactly: "fighter" doesn't count "fighter_insurgent".
    int ShownShips(const char* shipTemplate) const {
        int shown = 0;
        for (const auto& slot : Scenes::FindComponents<CinematicShipController>(Engine::Include::ActiveOnly)) {
            if (slot->IsShowingShip() && slot->ShownTemplate() == shipTemplate) ++shown;
        }
        return shown;
    }

    /// A fight of one fighter type on each side, over four seconds from now.
    Ref<CombatRoundSummaryData> Fight() const {
        // A new object is made on each call, so a test may change the result, for instance by
        // adding capital ships, without touching another fight.
        auto summary = Make<CombatRoundSummaryData>();
        summary->RoundNumber = 3;
        summary->StartTime = m_time->Millis;
        summary->EndTime = m_time->Millis + 4000;
        for (const char* faction : {"Dominion", "Insurgency"}) {
            auto side = Make<FactionCombatRoundSummaryData>();
            side->Faction = faction;
            auto unit = Make<UnitTypeCombatRoundSummaryData>();
            // The string_view makes this a comparison of text; comparing the two const char
            // pointers would compare addresses.
            unit->Type = std::string_view(faction) == "Dominion" ? "fighter" : "fighter_insurgent";
            // The figures have to agree with one another: 600 health less 300 blaster damage
            // received leaves 300, each side deals the 300 that the other receives, and six ships
            // become three.
            unit->FightingCount = unit->PresentCount = 6;
            unit->FinalCount = 3;
            unit->InitialHealth = unit->MaxHealth = 600;
            unit->FinalHealth = 300;
            unit->HullDamageReceived = Make<DamageAmountsData>();
            unit->HullDamageReceived->Amounts = {{DamageType::Blaster, 300}};
            unit->RawDamageOutput = Make<DamageAmountsData>();
            unit->RawDamageOutput->Amounts = {{DamageType::Blaster, 300}};
            side->UnitTypeSummaries = {unit};
            summary->FactionSummaries.push_back(side);
        }
        return summary;
    }

    // Being the first member, it is built before the services and destroyed after them, so what
    // they do at either end falls within its life.
    LogCapture m_log;
    std::unique_ptr<PackedContent> m_content;
    // Must stay above m_bundles, whose initializer registers into it: members are initialised in
    // the order of their declaration.
    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<AssetBundleManager> m_bundles = m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
    const Ref<DefinitionDatabase> m_definitions = Make<DefinitionDatabase>();
    const Ref<ManualTime> m_time = Make<ManualTime>();
    const Ref<CinematicService> m_cinematics = Make<CinematicService>();
    // Assigned in the constructor body instead of here, as it is built from the services
    // registered there.
    Ref<CombatRoundNarratorService> m_narrator;
    // The Ref is const, so the entity remains the same one for the whole test; tests change the
    // data on it, and a panorama opened on it sees those changes.
    const Ref<RuntimeEntity> m_node = Make<RuntimeEntity>(EntityId("node"));
    // Shared by every panorama that a test opens through OpenPanorama. Its scenes record when they
    // were last played, so that record outlives a single panorama.
    Ref<CombatCinematicsConfig> m_config;
    Ref<ActivityViewSceneRule> m_rule;
    Ref<PanoramaCinematicsManager> m_panorama;
};

// Takes one opened panorama from Empty through Patrol to Mining by changing nothing but the node's
// data. The state is derived from that data: three stationed ships give Patrol, and MiningActive
// with the same ships still there gives Mining.
TEST_F(PanoramaTest, TheNodesStateSwapsTimelinesAndShipsWithoutAReload) {
    ASSERT_TRUE(m_rule);
    OpenPanorama();
    EXPECT_EQ(m_panorama->PanoramaState(), PanoramaStates::Empty);
    // Kept so that the end of the test can compare identities. A reload would give another scene
    // object under the same name, which a search by name alone wouldn't reveal.
    const auto scene = Scenes::Find("Panorama_Main");
    ASSERT_TRUE(scene);
    EXPECT_EQ(PlayingTimeline(), "pano_empty");

    // Without a local player both sides take the Insurgency's ships.
    Station("Insurgency", "fighter", 3);
    m_panorama->EntityModified();
    EXPECT_EQ(m_panorama->PanoramaState(), PanoramaStates::Patrol);
    EXPECT_EQ(PlayingTimeline(), "pano_patrol");
    EXPECT_EQ(ShownShips("fighter"), 3);

    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
    m_panorama->EntityModified();
    EXPECT_EQ(PlayingTimeline(), "pano_mining");
    EXPECT_EQ(ShownShips("mining_vessel_insurgent"), 8);  // as many as the two sides have miner slots
    EXPECT_EQ(ShownShips("mining_vessel_dominion"), 0);
    // The same scene object and a count of one together show that the scene stayed loaded
    // throughout and that just its timeline and ships were swapped.
    EXPECT_EQ(Scenes::Find("Panorama_Main"), scene);
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Panorama_Main"), 1);
}

// A side mines the node only while it has a ship active there: a side whose ships there are all gone sends no miners.
TEST_F(PanoramaTest, OnlyASideWithAShipActiveAtTheNodeMinesThere) {
    // With a player of the Dominion, the two sides of the panorama belong to different factions.
    // Without one, as in the test above, both sides take the Insurgency's ships and the Dominion's
    // would never appear.
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*m_services))
        .CastTo<LocalPlayerServiceDummy>()
        ->SetPlayerFaction("Dominion");
    Station("Insurgency", "fighter_insurgent", 3);
    // A count of zero still adds an entry for the faction. This is the case under test: the side
    // is listed at the node but has no active ship.
    Station("Dominion", "fighter", 0);
    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
    OpenPanorama();
    ASSERT_EQ(m_panorama->PanoramaState(), PanoramaStates::Mining);
    EXPECT_GT(ShownShips("mining_vessel_insurgent"), 0);
    EXPECT_EQ(ShownShips("mining_vessel_dominion"), 0);

    // Index 1 is the Dominion, because its Station call came second.
    m_node->Current<FleetActivityDetailData>()->FactionUnitStatus[1]->UnitStatus[0]->TotalActiveCount = 2;
    // Mining is switched off and on again with a notification for each, because ships are set out
    // afresh when the state changes. Raising the count while the state stays Mining would leave
    // the old ships standing until a camera cut.
    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = false;
    m_panorama->EntityModified();
    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
    m_panorama->EntityModified();
    EXPECT_GT(ShownShips("mining_vessel_dominion"), 0);
}

/// Writes down the sounds that the panorama plays on its music container.
class HeardPanorama final : public QuietAudio {
public:
    // The music container is a real scene object, so an emitter can be compared with it. Events
    // posted on any other object are dropped, which keeps ships' sounds out of the list.
    HeardPanorama() : m_music(Engine::SceneObject::Create("Music")) {}
    void PostEvent(const Ref<IBraskSound>& sound, const Emitter& on) override {
        if (on == m_music) Heard.push_back(sound->SoundName.Str());
    }
    Emitter GetMusicContainer() const override { return m_music; }
    // States have no emitter to filter by, so every one that is set is written down.
    void SetAkState(const AkStateData& state) override { States.push_back(state.ValueId); }

    std::vector<std::string> Heard;
    /// The values of the sound engine's states that were set, in order.
    std::vector<uint32_t> States;

private:
    Emitter m_music;
};

// Each change of the node's state leaves the old state's sounds, then enters the new one's; a fight outweighs mining.
TEST_F(PanoramaTest, AChangeOfStatePlaysTheOldStatesExitSoundsThenTheNewOnesEnterSounds) {
    // Registered before the panorama opens, because entering the Empty state already plays a sound
    // and sets a sound state that the test checks.
    const auto audio = m_services->Register<IAudioService>(Make<HeardPanorama>()).CastTo<HeardPanorama>();
    OpenPanorama();
    // Returns the list and empties it in one step, so each expectation covers what was heard since
    // the one before. Without the emptying, the "no change, no sound" check at the end could not
    // work.
    const auto heard = [&] { return std::exchange(audio->Heard, {}); };
    const auto states = [&] { return std::exchange(audio->States, {}); };
    // The expected value is read from the rule's own audio data, so the test holds whatever number
    // the content assigns to the state.
    const auto stateOf = [](const Ref<CinematicAudioData>& audio) { return audio->AkStates.at(0)->ValueId; };
    EXPECT_THAT(heard(), ElementsAre("Play_Panorama_Ambience")) << "the empty node's";
    EXPECT_THAT(states(), ElementsAre(stateOf(m_rule->EmptyAudio)));

    // Ships, mining and the fight are all added before one notification. The panorama therefore
    // goes straight from Empty to Combat, and a single pair of exit and enter sounds is heard,
    // with none for Patrol or Mining.
    Station("Dominion", "fighter", 3);
    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
    m_node->AddData(Fight());
    m_panorama->EntityModified();
    EXPECT_EQ(m_panorama->PanoramaState(), PanoramaStates::Combat) << "a fight outweighs mining";
    // The first entry is the sound of leaving Empty, the second that of entering Combat. One sound
    // state is set for the change, the one belonging to the state being entered.
    EXPECT_THAT(heard(), ElementsAre("Play_Panorama_Ambience", "Play_Combat_Explosion"));
    EXPECT_THAT(states(), ElementsAre(stateOf(m_rule->CombatAudio)));

    // The ships and MiningActive are still in place, so with the fight gone the node falls back to
    // Mining and not to Patrol or Empty.
    m_node->RemoveData<CombatRoundSummaryData>();
    m_panorama->EntityModified();
    EXPECT_EQ(m_panorama->PanoramaState(), PanoramaStates::Mining);
    EXPECT_THAT(heard(), ElementsAre("Play_Combat_Explosion", "Play_Panorama_Ambience"))
        << "the fight's exit before the mining's enter";
    EXPECT_THAT(states(), ElementsAre(stateOf(m_rule->MiningAudio)));
    m_panorama->EntityModified();
    EXPECT_THAT(heard(), testing::IsEmpty()) << "no change, no sound";
    EXPECT_THAT(states(), testing::IsEmpty());
}

// The cameras cut at the interval that the cinematics settings give the node's state, and each cut sets the ships of
// the node out afresh: a fleet that changed without changing the state shows at the next cut.
TEST_F(PanoramaTest, TheCamerasCutAtTheIntervalOfTheStateAndEachCutShowsTheShipsThereNow) {
    auto constants = Make<EntityTemplate>("shared_constants");
    // The chained assignment leaves `settings` and the constants pointing at the same object.
    // Later writes through `settings` therefore reach the definition, which other tests below use
    // to change a setting halfway through.
    auto settings = constants->AddData<ConstantsData>()->CombatCinematicSettings = Make<CombatCinematicSettingsData>();
    settings->CameraCutTiming = {{PanoramaStates::Patrol, 1.0f}};
    m_definitions->AddDefinition("shared_constants", constants);
    m_services->Register<IDefinitionDatabase>(m_definitions);
    // Made after the constants are in the database and the database is registered, since it is
    // constructed from the service context. The panorama, opened afterwards, can then find the cut
    // timing.
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    Station("Insurgency", "fighter", 3);
    OpenPanorama();
    ASSERT_EQ(m_panorama->PanoramaState(), PanoramaStates::Patrol);
    ASSERT_EQ(ShownShips("fighter"), 3);

    // Three ships become two, yet the node is still in Patrol, so the notification changes nothing
    // that is shown until the next cut.
    m_node->Current<FleetActivityDetailData>()->FactionUnitStatus[0]->UnitStatus[0]->TotalActiveCount = 2;
    m_panorama->EntityModified();
    EXPECT_EQ(ShownShips("fighter"), 3) << "the state is the same";
    // The owner drives the timer once a frame.
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            StepFrames(1);
            m_panorama->Update();
        }
    };
    // Sixty frames make a second, so 45 frames are 0.75 s of the 1 s interval. The next 30 bring
    // the total to 1.25 s, past the cut, and the two ships there now are shown.
    frames(45);
    EXPECT_EQ(ShownShips("fighter"), 3) << "three quarters of the interval";
    frames(30);
    EXPECT_EQ(ShownShips("fighter"), 2);
    EXPECT_TRUE(m_panorama->CamerasOn());
    // A cut starts the interval again.
    m_node->Current<FleetActivityDetailData>()->FactionUnitStatus[0]->UnitStatus[0]->TotalActiveCount = 1;
    // The cut came about 15 frames ago, so these 30 reach roughly 0.75 s of the new interval and
    // the old count still shows. The 45 after them reach about 1.5 s and pass the second cut. The
    // margins of a quarter second or more keep the checks away from the exact frame of a cut.
    frames(30);
    EXPECT_EQ(ShownShips("fighter"), 2);
    frames(45);
    EXPECT_EQ(ShownShips("fighter"), 1);
}

// The miners of an asteroid field mine its resource's number of the cinematics settings; off an asteroid field, or for
// a resource that the settings do not number, they mine -1.
TEST_F(PanoramaTest, MinersMineTheNumberOfTheirAsteroidsResourceAndMinusOneElsewhere) {
    auto constants = Make<EntityTemplate>("shared_constants");
    auto settings = constants->AddData<ConstantsData>()->CombatCinematicSettings = Make<CombatCinematicSettingsData>();
    // One resource is deliberately numbered 0: zero is a real number here, so a missing resource
    // needs a value of its own, -1. Code that treated 0 as "not found" would fail the ferralloy
    // case.
    settings->ResourceIntMap = {{"ferralloy", 0}, {"chromium", 1}};
    m_definitions->AddDefinition("shared_constants", constants);
    m_services->Register<IDefinitionDatabase>(m_definitions);
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    using Kind = SpaceNodeTemplateData::CinematicNodeTypeEnum;
    const struct {
        // Empty means that the node gets no definition at all, as opposed to a definition of
        // another type such as Planet.
        std::optional<Kind> kind;
        const char* resource;
        int mined;
    } cases[] = {{std::nullopt, "chromium", -1},
                 {Kind::Asteroid, "chromium", 1},
                 {Kind::Asteroid, "ferralloy", 0},
                 {Kind::Asteroid, "unobtainium", -1},
                 {Kind::Planet, "chromium", -1}};
    Station("Insurgency", "fighter", 3);
    int made = 0;
    for (const auto& each : cases) {
        // Clears what the previous case left, so that a case without a kind really runs on a node
        // without a definition.
        m_node->RemoveData<SpaceNodeDefinitionData>();
        if (each.kind) {
            // Each definition gets a fresh name, node_1 to node_4, because those of earlier cases
            // stay in the database. The first case makes none and so uses up no number.
            const String name = Format("node_{0}", ++made);
            auto nodeTemplate = Make<SpaceNodeTemplateData>();
            nodeTemplate->CinematicNodeType = *each.kind;
            nodeTemplate->MiningResources = Make<ItemWithAmountData>();
            nodeTemplate->MiningResources->Item = each.resource;
            const auto entity = Make<EntityTemplate>(name);
            entity->AddData(nodeTemplate);
            m_definitions->AddDefinition(name, entity);
            auto definition = Make<SpaceNodeDefinitionData>();
            definition->SpaceNodeTemplate = name;
            m_node->AddData(definition);
        }
        // The previous panorama has to be gone before the next one opens. The search for miners
        // below covers all loaded scenes, so ships of an old panorama would be checked against the
        // new case's number.
        if (m_panorama) m_panorama->Dispose();
        StepFrames(3);
        // Mining is off while the panorama opens and is switched on afterwards, so the miners are
        // set out by a change of state on a running panorama.
        m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = false;
        OpenPanorama();
        m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
        m_panorama->EntityModified();
        ASSERT_EQ(m_panorama->PanoramaState(), PanoramaStates::Mining);
        int miners = 0;
        for (const auto& slot : Scenes::FindComponents<CinematicShipController>(Engine::Include::ActiveOnly)) {
            // The three stationed fighters may occupy slots too. They are passed over by the
            // prefix, which both factions' mining vessels share.
            if (!slot->IsShowingShip() || !slot->ShownTemplate().StartsWith("mining_vessel")) continue;
            ++miners;
            EXPECT_EQ(slot->ResourceInt.Value(), each.mined) << each.resource;
            // The slot's value alone isn't enough: the model's animator has its own integer
            // parameter, and this checks that the number is passed on to the pooled ship.
            EXPECT_EQ(slot->PooledShip()->GetComponent<Engine::Animator>()->GetInteger(
                          Engine::Animator::StringToHash(CinematicShipController::RESOURCE_INT)),
                      each.mined)
                << "in the model's animation";
        }
        // Without this, a panorama that showed no miners at all would skip every check in the loop
        // and pass.
        EXPECT_GT(miners, 0) << each.resource;
    }
}

// The node's definition names the camera cards of its panorama: each stands at the place of its depth, and a depth
// that names none stays empty.
/// Keeps the descriptions of the errors raised.
class CountedErrors final : public IErrorHandlerService {
public:
    // Errors meant for telemetry alone are left out, so Descriptions holds just what went through
    // HandleError, in order of arrival and whatever its log level.
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        Descriptions.push_back(info->Description);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    std::vector<String> Descriptions;
};

// Behind the placeholder, the live view loads the combat cinematics configuration and has the panorama built with it,
// which makes it ready once the panorama plays. A configuration that cannot load is reported and nothing becomes
// ready, and a view left before its load ends is never told it is ready either; each lets go of what it requested.
TEST_F(PanoramaTest, TheBackgroundLoaderBuildsThePanoramaFromTheConfigurationOrSaysWhyNot) {
    // The loader's work advances with the flow service, which nothing in the fixture updates. The
    // test has to call Update on it itself, as `settled` does below.
    const auto flows = m_services->Register<IFlowService>(Make<FlowService>());
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    auto constants = Make<EntityTemplate>("shared_constants");
    const auto settings = constants->AddData<ConstantsData>()->CombatCinematicSettings =
        Make<CombatCinematicSettingsData>();
    m_definitions->AddDefinition("shared_constants", constants);
    m_services->Register<IDefinitionDatabase>(m_definitions);
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    const struct {
        const char* config;
        bool leaveEarly;
        bool ready;
        std::vector<String> errors;
    } cases[] = {{"combat_cinematics", false, true, {}},
                 {"no_such_config", false, false, {"Failed to load Cinematics configuration."}},
                 {"combat_cinematics", true, false, {}}};
    // Measured in the first case and used in the third, so the successful load has to remain ahead
    // of the one that is left early.
    int framesToReady = 0;
    for (const auto& c : cases) {
        settings->CombatCinematicsConfig = c.config;
        errors->Descriptions.clear();
        // Built directly and not through OpenPanorama, which would set the configuration and start
        // loading. Both are the loader's job here, and the configuration is checked after a
        // successful case.
        m_panorama = Make<PanoramaCinematicsManager>(m_services, m_rule, "", m_node);
        bool ready = false;
        const auto loader = Make<ActivityViewBackgroundPanoramaLoader>(*m_services, m_panorama, [&] {
            EXPECT_FALSE(ready) << "ready once";
            ready = true;
        });
        loader->Load();
        // Checked right after Load, before any frame, so the request must be made within the call
        // itself. The case that is expected to fail is exempt.
        if (c.errors.empty()) EXPECT_TRUE(m_bundles->AreTemporaryResourcesAllocated()) << "the configuration loads";
        // Happens before a single frame has been stepped, while the configuration is still on its
        // way.
        if (c.leaveEarly) loader->Dispose();
        int frames = 0;
        // Each call does work besides answering: it counts a frame and advances the flows by 0.02
        // seconds. An error ends the wait just as readiness does, so the failing case doesn't run
        // into the step limit.
        const auto settled = [&] {
            ++frames;
            flows->Update(0.02f);
            return ready || !errors->Descriptions.empty();
        };
        if (c.leaveEarly) {
            // Twice as long as the load took while the view stayed.
            for (int frame = 0; frame < 2 * framesToReady + 10; ++frame) {
                // The answer is ignored on purpose; the call is made to keep the flows moving, so
                // that a callback which survived the Dispose would have every chance to fire. If
                // the first load took 30 frames, this loop runs 70.
                settled();
                StepFrames(1);
            }
        } else {
            ASSERT_TRUE(StepUntil(settled)) << c.config;
        }
        EXPECT_EQ(ready, c.ready) << c.config;
        // Stored for a successful load alone, so the failing case in between doesn't overwrite the
        // measurement.
        if (ready) framesToReady = frames;
        EXPECT_EQ(errors->Descriptions, c.errors) << c.config;
        if (c.ready) EXPECT_TRUE(m_panorama->CombatCinematicsConfig);
        // In the case left early this is the second Dispose of the same loader, so it must bear
        // being called twice. The loader goes before the panorama that it refers to.
        loader->Dispose();
        m_panorama->Dispose();
        m_panorama = nullptr;
        // Gives the releases three frames to go through before the check that no request is left
        // holding resources.
        StepFrames(3);
        EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated()) << c.config;
    }
}

// Two unit types that share a model take the same idle instance, which waits hidden under the pool until it is checked
// out again at the place and on the layer asked for. A pool whose models cannot all load says so and hands out none.
TEST_F(PanoramaTest, ThePoolReusesAGivenBackShipForEveryTemplateOfItsModel) {
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    // Making the pool switches this object off, as checked below. Idle ships are parented to it
    // and so are hidden by the hierarchy, with no need to change their own active flag.
    const auto poolObject = Engine::SceneObject::Create("Pool");
    const auto pool = Make<CinematicShipPool>(m_services, poolObject);
    EXPECT_FALSE(poolObject->ActiveSelf());
    bool loaded = false;
    pool->LoadShips([&] { loaded = true; });
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    EXPECT_THAT(errors->Descriptions, IsEmpty());

    const auto slot = Engine::SceneObject::Create("Slot");
    // The slot stands away from the origin so that the next checks mean something: a local
    // position of zero puts the ship at (5, 0, 0), where the slot is, and not wherever it was
    // made.
    slot->GetTransform()->SetLocalPosition(Vector3(5, 0, 0));
    const auto miner = pool->CheckOutShip("mining_vessel_dominion", slot, 22);
    ASSERT_TRUE(miner);
    EXPECT_EQ(miner->Parent(), slot);
    EXPECT_EQ(miner->GetTransform()->LocalPosition(), Vector3(0));
    EXPECT_EQ(miner->Layer(), 22);
    // A template that the pool doesn't know gives null and no error, so callers have to check the
    // result.
    EXPECT_FALSE(pool->CheckOutShip("no_such_unit", slot, 22));

    // Given back twice, or under a template of another model, it is idle once.
    pool->CheckInShip("fighter", miner);
    // The ship was handed in under "fighter" just before, yet a mining vessel's checkout finds it
    // below, so a ship is filed by the model it was made from and not by the template named at
    // check-in.
    pool->CheckInShip("mining_vessel_dominion", miner);
    pool->CheckInShip("mining_vessel_dominion", miner);
    EXPECT_EQ(miner->Parent(), poolObject);
    EXPECT_FALSE(miner->ActiveInHierarchy());
    const auto again = pool->CheckOutShip("mining_vessel_insurgent", slot, 10);
    EXPECT_EQ(again, miner);
    EXPECT_EQ(again->Layer(), 10);
    // The one idle miner was taken just above, so a second one has to be created. Had the three
    // check-ins filed the ship three times, this would return the same instance, already in use.
    // The parent may be null.
    const auto another = pool->CheckOutShip("mining_vessel_insurgent", nullptr, 10);
    ASSERT_TRUE(another);
    EXPECT_NE(another, miner);
    // One that was never checked out is not taken in.
    pool->CheckInShip("fighter", Engine::SceneObject::Create("stranger"));
    // If the stranger had been filed under "fighter", it would be the idle ship handed out here.
    const auto fighter = pool->CheckOutShip("fighter", nullptr, 10);
    ASSERT_TRUE(fighter);
    EXPECT_NE(fighter->Name(), "stranger");

    // Added after the first pool has loaded, so that pool keeps working while the second one,
    // which loads from now on, meets the bad model.
    auto broken = Make<UnitDefinitionData>();
    broken->Unit = Make<UnitData>();
    broken->Unit->CinematicPrefab = "cin_no_such_model";
    const auto entity = Make<EntityTemplate>("broken_unit");
    entity->AddData(broken);
    m_definitions->AddDefinition("broken_unit", entity);
    const auto failing = Make<CinematicShipPool>(m_services, Engine::SceneObject::Create("Failing pool"));
    loaded = false;
    // The callback comes after a failed load as well, so `loaded` means finished and not
    // succeeded. What went wrong shows in the reported error and in the empty pool.
    failing->LoadShips([&] { loaded = true; });
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    EXPECT_THAT(errors->Descriptions, ElementsAre("Failed to load ships for cinematics"));
    // The fighter's own model does exist; one model that can't load leaves the whole pool without
    // ships.
    EXPECT_FALSE(failing->CheckOutShip("fighter", nullptr, 10));
    // Loaded, even so: asking again calls back at once and reports nothing more.
    loaded = false;
    failing->LoadShips([&] { loaded = true; });
    // No frame is stepped between the request and this check, so the callback has to run inside
    // LoadShips.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(errors->Descriptions.size(), 1u);

    // Unloading destroys the idle instances and forgets the models for good; those checked out stay.
    pool->CheckInShip("mining_vessel_insurgent", another);
    pool->UnloadAll();
    StepFrames(1);
    // The test still holds this Ref, but it reads as false because the scene object behind it has
    // been destroyed. The fighter, which was checked out at the time, still exists.
    EXPECT_FALSE(another);
    EXPECT_TRUE(fighter);
    EXPECT_FALSE(pool->CheckOutShip("fighter", nullptr, 10));
    loaded = false;
    // The pool still counts as loaded after UnloadAll: it calls back at once and has nothing to
    // give. A caller that wants ships again needs a new pool.
    pool->LoadShips([&] { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(pool->CheckOutShip("fighter", nullptr, 10));
    EXPECT_EQ(errors->Descriptions.size(), 1u) << "nothing is loaded again";
    failing->UnloadAll();
}

/// Loads a loader of the bundle's content and says whether it loaded.
CinematicLoadStatus LoadOne(EngineFixture& fixture, ICinematicLoader& loader) {
    // The callback comes for a failed load as well, so the outcome is read from LoadStatus
    // afterwards and not inferred from having been called.
    bool done = false;
    loader.Load([&](const Ref<ICinematicLoader>&) { done = true; });
    EXPECT_TRUE(fixture.StepUntil([&] { return done; }));
    return loader.LoadStatus();
}

// The node's model goes to the places of its type only; one that cannot load is reported by name, and a node
// without one has nothing to load.
TEST_F(PanoramaTest, ThePointOfInterestStandsAtThePlacesOfTheNodesType) {
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    // Builds the node data by hand, without going through the database or m_node, so the loader
    // depends on nothing but the model name and the type Planet.
    const auto node = [](const char* model) {
        auto definition = Make<SpaceNodeDefinitionData>();
        definition->ActivityViewPrefabName = model;
        auto nodeTemplate = Make<SpaceNodeTemplateData>();
        nodeTemplate->CinematicNodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Planet;
        return Make<SpaceNodeData>(definition, nodeTemplate);
    };
    // A scene of its own, made active so that the places created next belong to it; Setup is then
    // given this scene to fill.
    const auto scene = Scenes::Create("Poi");
    Scenes::SetActive(scene);
    const auto planet = Engine::SceneObject::Create("PlanetPlace")->AddComponent<CinematicPoiController>();
    planet->PoiType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Planet;
    const auto asteroid = Engine::SceneObject::Create("AsteroidPlace")->AddComponent<CinematicPoiController>();
    asteroid->PoiType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid;

    const auto loader = Make<CinematicPoiLoader>(node("cin_poi_planet"), 22, m_services);
    ASSERT_EQ(LoadOne(*this, *loader), CinematicLoadStatus::Success);
    loader->Setup(scene, nullptr);
    ASSERT_EQ(planet->GetSceneObject()->ChildCount(), 1);
    // The layer given to the loader's constructor has to arrive on the instance that is placed,
    // not just on the loader.
    EXPECT_EQ(planet->GetSceneObject()->GetChild(0)->Layer(), 22);
    EXPECT_EQ(asteroid->GetSceneObject()->ChildCount(), 0);
    // The instance disappears by the next frame, which is why a frame is stepped before the
    // children are counted again.
    loader->Teardown();
    StepFrames(1);
    EXPECT_EQ(planet->GetSceneObject()->ChildCount(), 0);

    const auto missing = Make<CinematicPoiLoader>(node("cin_no_such_poi"), 22, m_services);
    EXPECT_EQ(LoadOne(*this, *missing), CinematicLoadStatus::Failed);
    EXPECT_THAT(errors->Descriptions, ElementsAre("Failed to cinematic poi cin_no_such_poi"));
    const auto none = Make<CinematicPoiLoader>(node(""), 22, m_services);
    EXPECT_EQ(LoadOne(*this, *none), CinematicLoadStatus::Success);
    none->Setup(scene, nullptr);
    EXPECT_EQ(planet->GetSceneObject()->ChildCount(), 0);
    EXPECT_EQ(errors->Descriptions.size(), 1u);
    Scenes::Unload(scene);
}

// The sky's stars follow the density of the sector's region (sparse where the region or the sector is unknown), its
// decal the node; the rig turns with the camera of the scene it is set up in and is set up once.
TEST_F(PanoramaTest, TheSkyboxIsTheRegionsDensityWithTheNodesDecalTintedAsTheNodeSays) {
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    auto constants = Make<EntityTemplate>("shared_constants");
    const auto settings = constants->AddData<ConstantsData>()->CombatCinematicSettings =
        Make<CombatCinematicSettingsData>();
    const auto decals = [](std::initializer_list<std::pair<SkyboxDecalType, String>> names) {
        auto entry = Make<SkyboxDecalSettingsData>();
        for (const auto& [decal, name] : names) entry->DecalSettings.Add(decal, name);
        return entry;
    };
    // The two densities are deliberately unequal: Dense has both decals while Sparse has the first
    // alone. That gap lets the table below ask for a decal that a density doesn't offer.
    settings->SkyboxDecalDensity.Add(SkyboxDensityType::Dense, decals({{SkyboxDecalType::Decal1, "skybox_dense_1"},
                                                                       {SkyboxDecalType::Decal2, "skybox_dense_2"}}));
    settings->SkyboxDecalDensity.Add(SkyboxDensityType::Sparse, decals({{SkyboxDecalType::Decal1, "skybox_sparse_1"}}));
    settings->SkyboxCameraRig = "skybox_camera_rig";
    m_definitions->AddDefinition("shared_constants", constants);
    // Both sectors exist, but just Core gets a region further down. Farband thus stands for an
    // unknown region, and the name "nowhere" in the table for an unknown sector.
    for (const auto& [name, region] :
         {std::pair{"sector_core", SectorRegionType::Core}, std::pair{"sector_far", SectorRegionType::Farband}}) {
        const auto sector = Make<EntityTemplate>(name);
        sector->AddData<SectorDefinitionData>()->SectorRegionType = region;
        m_definitions->AddDefinition(name, sector);
    }
    const auto region = Make<EntityTemplate>("region_core");
    auto regionData = region->AddData<SectorRegionDefinitionData>();
    // This is the link between sector and region: both carry the type Core, and neither refers to
    // the other by name.
    regionData->SectorRegionType = SectorRegionType::Core;
    regionData->SkyboxDensity = SkyboxDensityType::Dense;
    m_definitions->AddDefinition("region_core", region);
    m_services->Register<IDefinitionDatabase>(m_definitions);
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));

    // The values differ from one another, so a mix-up between intensity and movement would show
    // when the material is checked.
    auto sky = Make<SpaceNodeSkyboxSettingsData>();
    sky->SkyboxDecal = SkyboxDecalType::Decal2;
    sky->SkyboxDecalColor = Vector3(1, 0.5F, 0);
    sky->SkyboxDecalIntensity = 0.75F;
    sky->SkyboxDecalMovement = 0.25F;
    const auto node = [&](bool withSky) {
        auto nodeTemplate = Make<SpaceNodeTemplateData>();
        if (withSky) nodeTemplate->SkyboxSettings = sky;
        return Make<SpaceNodeData>(Make<SpaceNodeDefinitionData>(), nodeTemplate);
    };
    // The first row runs like this: sector_core has the type Core, region_core has the same type
    // and is Dense, and the node asks for Decal2, which gives skybox_dense_2. The same sector
    // without sky settings falls back to the first decal, skybox_dense_1.
    const struct {
        const char* sector;
        bool withSky;
        const char* skybox;
    } names[] = {{"sector_core", true, "skybox_dense_2"},
                 {"sector_core", false, "skybox_dense_1"},
                 {"sector_far", true, ""},  // sparse, which has no second decal
                 {"sector_far", false, "skybox_sparse_1"},
                 {"nowhere", false, "skybox_sparse_1"}};
    for (const auto& each : names) {
        // The name can be read straight after construction, with no load, because it is worked out
        // from the definitions alone.
        EXPECT_EQ(CinematicSkyboxLoader(node(each.withSky), each.sector, m_services).SkyboxAssetName(), each.skybox)
            << each.sector << " " << each.withSky;
    }

    const auto scene = Scenes::Create("Sky");
    Scenes::SetActive(scene);
    // The brain sits on a child of the camera object, so the check on SourceTransform can tell
    // whether the rig follows the brain itself or its parent.
    const auto camera = Engine::SceneObject::Create("Camera");
    Engine::SceneObject::Create("Brain", camera)->AddComponent<Engine::CameraBrain>();
    const auto loader = Make<CinematicSkyboxLoader>(node(true), "sector_core", m_services);
    ASSERT_EQ(LoadOne(*this, *loader), CinematicLoadStatus::Success);
    loader->Setup(scene, nullptr);
    // The second call is deliberate: the single constraint counted next shows that it made no
    // second rig.
    loader->Setup(scene, nullptr);
    const auto constraints = Scenes::FindComponents<CinematicSkyboxConstraint>();
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0]->SourceTransform, Engine::SceneObject::Find("Brain")->GetTransform());
    const auto rig = constraints[0]->GetSceneObject()->Root();
    EXPECT_EQ(rig->GetScene(), scene);
    const auto renderer = rig->GetComponentInChildren<Engine::MeshRenderer>();
    ASSERT_TRUE(renderer);
    // The sky's renderer is found underneath the rig's root, so the sky is attached to the rig and
    // turns along with it.
    EXPECT_THAT(renderer->GetSceneObject()->Path().Str(), HasSubstr("skybox_dense_2"));
    const auto& material = renderer->SharedMaterial();
    // The node's colour has three components; the alpha of 1 is added when it is set on the
    // material.
    EXPECT_EQ(material->GetColor("_DecalCol"), (Engine::Color{1, 0.5F, 0, 1}));
    EXPECT_FLOAT_EQ(material->GetFloat("_DecalIntensity"), 0.75F);
    EXPECT_FLOAT_EQ(material->GetFloat("_DecalMovement"), 0.25F);
    loader->Teardown();
    StepFrames(1);
    EXPECT_THAT(Scenes::FindComponents<CinematicSkyboxConstraint>(), IsEmpty());

    // Nothing to load is no failure; what cannot load is named.
    settings->SkyboxCameraRig = "";
    const auto nothing = Make<CinematicSkyboxLoader>(node(true), "sector_far", m_services);
    EXPECT_EQ(LoadOne(*this, *nothing), CinematicLoadStatus::Success);
    nothing->Setup(scene, nullptr);
    EXPECT_THAT(Scenes::FindComponents<CinematicSkyboxConstraint>(), IsEmpty());
    // Changed through the shared settings object, so a loader made from now on sees the new rig
    // name.
    settings->SkyboxCameraRig = "no_such_rig";
    const auto failing = Make<CinematicSkyboxLoader>(node(true), "sector_core", m_services);
    EXPECT_EQ(LoadOne(*this, *failing), CinematicLoadStatus::Failed);
    // The skybox itself does exist here. One of the two failing fails the load, and the message
    // names the pair.
    EXPECT_THAT(errors->Descriptions, ElementsAre("Failed to cinematic skybox skybox_dense_2 and rig no_such_rig"));
    Scenes::Unload(scene);
}

// Names a near and a far card but no middle one, opens the panorama, and looks at the children of
// each place in the rig. Afterwards a card that doesn't exist is given straight to the loader,
// apart from any panorama.
TEST_F(PanoramaTest, TheNodesCameraCardsStandAtThePlacesOfTheirDepths) {
    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->CinematicNearCard = "cin_poi_asteroids";
    nodeTemplate->CinematicFarCard = "cin_poi_planet";
    const auto entity = Make<EntityTemplate>("node_with_cards");
    entity->AddData(nodeTemplate);
    m_definitions->AddDefinition("node_with_cards", entity);
    auto definition = Make<SpaceNodeDefinitionData>();
    definition->SpaceNodeTemplate = "node_with_cards";
    m_node->AddData(definition);
    OpenPanorama();

    const auto shown = [](const char* place) {
        const auto object = Engine::SceneObject::Find(std::string("PanoramaRig/") + place);
        EXPECT_TRUE(object) << place;
        std::vector<std::string> names;
        // A missing place is recorded as a failure and then treated as having no children, so the
        // loop doesn't dereference null.
        for (const auto& child : object ? object->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            names.push_back(child->Name().Str());
        }
        return names;
    };
    // Compared by substring because the name of an instance may contain more than the name of the
    // asset it came from.
    EXPECT_THAT(shown("NearCard"), ElementsAre(HasSubstr("cin_poi_asteroids")));
    EXPECT_THAT(shown("MidCard"), IsEmpty());
    EXPECT_THAT(shown("FarCard"), ElementsAre(HasSubstr("cin_poi_planet")));

    m_panorama->Dispose();
    m_panorama = nullptr;
    StepFrames(3);
    EXPECT_FALSE(Engine::SceneObject::Find("PanoramaRig/FarCard"));

    // A card that cannot load fails the cinematic, unreported.
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    // The near and far cards are still named and loaded a moment ago; one missing card is enough
    // to fail the load.
    nodeTemplate->CinematicMidCard = "cin_no_such_card";
    const auto cards = Make<CinematicCameraCardLoader>(Make<SpaceNodeData>(definition, nodeTemplate), 10, m_services);
    EXPECT_EQ(LoadOne(*this, *cards), CinematicLoadStatus::Failed);
    EXPECT_THAT(errors->Descriptions, IsEmpty());
    // Called although the load failed and Setup never ran, so Teardown has to cope with that.
    cards->Teardown();
}

/// The node that the player looks at.
class SelectedNode final : public IEntitySelectionService {
public:
    explicit SelectedNode(Ref<RuntimeEntity> node) : m_node(std::move(node)) {}
    Ref<RuntimeEntity> SelectedEntity() const override { return m_node; }
    void SetSelectedEntity(Ref<RuntimeEntity> entity) override { m_node = std::move(entity); }
    void Dispose() override {}

private:
    Ref<RuntimeEntity> m_node;
};

// A combat cinematic shows the model of the node that is selected at its places of the node's type, on its own layer.
TEST_F(PanoramaTest, ACombatCinematicShowsTheSelectedNodesPointOfInterest) {
    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->CinematicNodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::Planet;
    nodeTemplate->ActivityViewPrefabName = "cin_poi_planet";
    const auto entity = Make<EntityTemplate>("node_planet");
    entity->AddData(nodeTemplate);
    m_definitions->AddDefinition("node_planet", entity);
    auto definition = Make<SpaceNodeDefinitionData>();
    definition->SpaceNodeTemplate = "node_planet";
    m_node->AddData(definition);
    // The combat cinematic gets its node from the current selection, so the test has to provide a
    // selection service; the node passed to the panorama isn't what this test is about.
    m_services->Register<IEntitySelectionService>(Make<SelectedNode>(m_node));
    Station("Dominion", "fighter", 6);
    Station("Insurgency", "fighter", 6);
    m_node->AddData(Fight());
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    // The narrative and its MajorEvents come from this call, so it has to precede any use of them.
    // It works on the fight that was added to the node just above.
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    m_panorama->NarratorServiceOnEventTriggered(m_narrator->Narrative->MajorEvents[0]);
    // The event is handed to the panorama directly, without the narrator's own trigger. The
    // cameras going off marks the moment when the combat cinematic has loaded and taken over.
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));

    const auto combat = Scenes::Find("Combat_Strafe");
    ASSERT_TRUE(combat);
    // Comparing the whole map at the end catches a place that is missing or unexpected as well as
    // a wrong count. Places of the panorama's own scene are skipped.
    std::map<std::string, int> models;
    for (const auto& place : Scenes::FindComponents<CinematicPoiController>()) {
        const auto& object = place->GetSceneObject();
        if (object->GetScene() != combat) continue;
        models[object->Name().Str()] = object->ChildCount();
        if (object->ChildCount() > 0) EXPECT_EQ(object->GetChild(0)->Layer(), 22);
    }
    EXPECT_EQ(models, (std::map<std::string, int>{{"AsteroidPlace", 0}, {"PlanetPlace", 1}}));
}

// Follows one major event the whole way: from the narrator to the panorama, into the combat
// cinematic and back. The camera, the ships and the chosen shot of the panorama are read before,
// during and after.
TEST_F(PanoramaTest, AMajorEventCutsToACombatCinematicAndBack) {
    Station("Dominion", "fighter", 6);
    Station("Insurgency", "fighter", 6);
    m_node->AddData(Fight());
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    ASSERT_EQ(m_panorama->PanoramaState(), PanoramaStates::Combat);
    ASSERT_TRUE(m_panorama->CombatCinematics());
    // Bound to the narrator's event here, where other tests call the handler themselves, so the
    // narrator's Update below is what starts the cinematic.
    m_narrator->MajorEventTriggered.Add(Bind(m_panorama, &PanoramaCinematicsManager::NarratorServiceOnEventTriggered));
    EXPECT_EQ(PlayingTimeline(), "pano_combat");
    const auto inPanorama = [](const Engine::Component& part) {
        return part.GetSceneObject()->GetScene() == Scenes::Find("Panorama_Main");
    };
    const auto panoramaShips = [&] {
        int shown = 0;
        for (const auto& slot : Scenes::FindComponents<CinematicShipController>(Engine::Include::ActiveOnly))
            shown += inPanorama(*slot) && slot->IsShowingShip();
        return shown;
    };
    const auto panoramaCameraOn = [&] {
        // Inactive objects are searched too, so the panorama's camera is found even while it is
        // switched off; its Enabled flag then gives the answer.
        for (const auto& brain : Scenes::FindComponents<Engine::CameraBrain>(Engine::Include::Inactive)) {
            if (inPanorama(*brain)) return brain->GetSceneObject()->GetComponent<Engine::Camera>()->Enabled();
        }
        return false;
    };
    Ref<CinematicCameraChooser> chooser;
    for (const auto& each : Scenes::FindComponents<CinematicCameraChooser>(Engine::Include::Inactive))
        if (inPanorama(*each)) chooser = each;
    ASSERT_TRUE(chooser);
    // Remembered now, to be compared once the cinematic plays: the panorama has to choose another
    // shot while it is out of sight.
    const auto shot = chooser->VirtualCamera();
    EXPECT_GT(panoramaShips(), 0);
    EXPECT_TRUE(panoramaCameraOn());

    // The clock still stands at the round's StartTime, and one Update at that moment is enough to
    // trigger the first major event.
    m_narrator->Update();
    // Waited for in two stages: the combat scene exists first, and the panorama's cameras go off
    // once the cinematic takes over. Until then the panorama keeps showing, so there is no gap on
    // the screen.
    ASSERT_TRUE(StepUntil([] { return Scenes::Find("Combat_Strafe") != nullptr; }));
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));
    // The panorama lets its camera and its ships go while the cinematic plays, and picks its next shot.
    EXPECT_FALSE(panoramaCameraOn());
    EXPECT_EQ(panoramaShips(), 0);
    EXPECT_NE(chooser->VirtualCamera(), shot);
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Strafe"), 1);
    EXPECT_GT(ShownShips("fighter"), 0);  // the event's ships, in the combat cinematic

    // Its ship track fires the fighters' lasers, a bolt from each side's emitter.
    StepSeconds(1);
    int bolts = 0;
    int attacking = 0;
    for (const auto& side : Scenes::FindComponents<CinematicFactionController>()) {
        if (side->GetSceneObject()->GetScene()->Name() != "Combat_Strafe") continue;
        bolts += side->GetSceneObject()->GetComponent<Engine::ParticleSystem>()->ParticleCount();
        // The track's attack switch reaches the animation of each ship that it drives.
        for (const auto& slot : side->Slots()) {
            if (!slot->IsShowingShip()) continue;
            const auto animator = slot->PooledShip()->GetComponentInChildren<Engine::Animator>();
            // Checked for ships that aren't attacking as well, so an animator stuck in attack mode
            // fails too. `attacking` afterwards makes sure that at least one ship was really
            // switched on.
            EXPECT_EQ(animator->GetBool(Engine::Animator::StringToHash(CinematicShipController::ATTACK_MODE)),
                      slot->AttackMode.Value());
            attacking += slot->AttackMode.Value();
        }
    }
    EXPECT_GT(bolts, 0);
    EXPECT_GT(attacking, 0);

    // The cinematic's timeline runs three seconds; then the panorama is back and the cinematic's scene goes.
    StepSeconds(2.5);
    EXPECT_TRUE(m_panorama->CamerasOn());
    EXPECT_TRUE(panoramaCameraOn());
    EXPECT_GT(panoramaShips(), 0);
    EXPECT_FALSE(m_panorama->CombatCinematics()->IsBusy());
    // The service's count drops at once, while the scene itself may take a few more frames to go;
    // hence the three frames before the search by name.
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Strafe"), 0);
    StepFrames(3);
    EXPECT_FALSE(Scenes::Find("Combat_Strafe"));
}

// The capital ship of the event's side puts one aimed shot into the other side's squadron as it passes: its bolt
// leaves the nearer gun that has the target in range, towards the strafe's target.
TEST_F(PanoramaTest, TheStrafesCapitalShipPutsItsAimedShotIntoTheSquadron) {
    for (const auto& [faction, fighter, cruiser] :
         {std::tuple{"Dominion", "fighter", "cruiser"},
          std::tuple{"Insurgency", "fighter_insurgent", "cruiser_insurgent"}}) {
        Station(faction, fighter, 6);
        // Station has just appended this faction's entry, so back() is that entry, and the cruiser
        // joins the same faction's list beside the fighters.
        m_node->Current<FleetActivityDetailData>()->FactionUnitStatus.back()->UnitStatus.push_back([&] {
            auto units = Make<UnitStatusData>();
            units->Unit = cruiser;
            units->TotalActiveCount = 1;
            return units;
        }());
    }
    // Each side fights with a capital ship beside its fighters.
    const auto fight = Fight();
    for (const auto& side : fight->FactionSummaries) {
        // Starts as a copy of the fighters' summary, so health and damage carry over, and then
        // changes the type and the counts. A final count of 1 means that the capital ship survives
        // the round.
        auto cruiser = Make<UnitTypeCombatRoundSummaryData>(*side->UnitTypeSummaries[0]);
        cruiser->Type = side->Faction == "Dominion" ? "cruiser" : "cruiser_insurgent";
        cruiser->FightingCount = cruiser->PresentCount = cruiser->FinalCount = 1;
        side->UnitTypeSummaries.push_back(cruiser);
    }
    m_node->AddData(fight);
    // The narrative is set up after the cruisers have been added to the fight, so they are part of
    // what the events are made from.
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    m_narrator->MajorEventTriggered.Add(Bind(m_panorama, &PanoramaCinematicsManager::NarratorServiceOnEventTriggered));
    m_narrator->Update();
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));
    Ref<CinematicShipController> capital;
    // The panorama's scene may have slots as well, so both the slot's name and its scene have to
    // match.
    for (const auto& slot : Scenes::FindComponents<CinematicShipController>()) {
        if (slot->GetSceneObject()->Name() == "SubjectCapital0" &&
            slot->GetSceneObject()->GetScene()->Name() == "Combat_Strafe")
            capital = slot;
    }
    ASSERT_TRUE(capital);
    ASSERT_TRUE(capital->IsShowingShip()) << "the event's side has a capital ship";
    // The bolts come from a particle system on the slot's parent, shared by the whole side, and
    // not from one on the ship.
    const auto side = capital->GetSceneObject()->Parent()->GetComponent<Engine::ParticleSystem>();
    const auto capitalBolts = [&] {
        // Fighters' bolts are in the same system, so the capital ship's are told apart by their
        // tint. The vector is sized to the current particle count first, because GetParticles
        // fills the space that it is given.
        std::vector<Engine::Particle> bolts(static_cast<size_t>(side->ParticleCount()));
        side->GetParticles(bolts);
        return std::ranges::count_if(
            bolts, [](const Engine::Particle& bolt) { return bolt.Tint == Engine::Color32(255, 221, 51, 255); });
    };
    EXPECT_EQ(capitalBolts(), 0);
    // The wait also ends when the cinematic does, so a shot that never comes fails at the count
    // below and not by running out of steps.
    ASSERT_TRUE(StepUntil([&] { return capitalBolts() > 0 || !m_panorama->CombatCinematics()->IsBusy(); }));
    EXPECT_EQ(capitalBolts(), 1) << "one shot as the clip turns its laser on";
}

std::string Show(const Vector3& point) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", point.x, point.y, point.z);
}

/// The panorama's rendering camera, which its shots pose.
Ref<Engine::CameraBrain> PanoramaBrain() {
    // Gives null while the panorama isn't loaded, so a caller has to check before using it. The
    // brain of a combat cinematic is passed over by its scene.
    const auto scene = Scenes::Find("Panorama_Main");
    for (const auto& brain : Scenes::FindComponents<Engine::CameraBrain>()) {
        if (scene && brain->GetSceneObject()->GetScene() == scene) return brain;
    }
    return nullptr;
}

/// Where each of the panorama's shots, as it stands now, shows the places of the node's model, as viewport points:
/// one line for each shot that shows a place outside the open middle of the screen.
std::vector<std::string> PlacesOutsideTheMiddle(float aspect) {
    std::vector<std::string> outside;
    // Borrows the real camera and moves it to each shot in turn, without stepping a frame, so
    // nothing else poses it meanwhile. The caller must have made sure that the brain exists.
    const auto brain = PanoramaBrain();
    const auto scene = brain->GetSceneObject()->GetScene();
    const auto camera = brain->GetSceneObject()->GetComponent<Engine::Camera>();
    const auto& transform = brain->GetSceneObject()->GetTransform();
    // Copied by value, because `transform` refers to the live object that the loop is about to
    // move.
    const Vector3 position = transform->Position();
    const Quaternion rotation = transform->Rotation();
    const float fieldOfView = camera->FieldOfView;
    camera->AspectOverride = aspect;
    // Inactive shots are included, so all the panorama's shots are measured and not just the one
    // that is live now.
    for (const auto& shot : Scenes::FindComponents<Engine::VirtualCamera>(Engine::Include::Inactive)) {
        if (shot->GetSceneObject()->GetScene() != scene) continue;
        transform->SetPosition(shot->GetSceneObject()->GetTransform()->Position());
        transform->SetRotation(shot->GetSceneObject()->GetTransform()->Rotation());
        camera->FieldOfView = shot->FieldOfView;
        for (const auto& place : Scenes::FindComponents<CinematicPoiController>()) {
            if (place->GetSceneObject()->GetScene() != scene) continue;
            const Vector3 point = camera->WorldToViewportPoint(place->GetSceneObject()->GetTransform()->Position());
            // Viewport points run from 0 to 1 across the screen, and a z above 0 lies in front of
            // the camera. A place at (0.5, 0.6, 40) is accepted, while one at (0.5, 0.4, 40) is
            // too low and gets a line in the result.
            if (point.z > 0 && point.x > 0.3F && point.x < 0.7F && point.y > 0.45F && point.y < 0.85F) continue;
            outside.push_back(fmt::format("{} shows {} at {}", shot->GetSceneObject()->Name().Str(),
                                          place->GetSceneObject()->Name().Str(), Show(point)));
        }
    }
    // Everything borrowed is put back, so the next aspect and the next frame start from the pose
    // that the running shot gave.
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    camera->FieldOfView = fieldOfView;
    camera->AspectOverride = 0;
    return outside;
}

// The activity view's panels take the screen's sides and its bottom third. In every state of the node a shot poses
// the camera, and all through the loop, at 16:9 and 21:9, every shot holds the node in the open middle above them.
// While a combat cinematic loads or plays, a further major event is chosen for but plays nothing and marks no scene
// as played. A combat cinematic that cannot load is let go without turning the panorama's cameras off.
TEST_F(PanoramaTest, OneCombatCinematicAtATimeAndOneThatCannotLoadLeavesThePanoramaOn) {
    const auto errors = m_services->Register<IErrorHandlerService>(Make<CountedErrors>());
    Station("Dominion", "fighter", 6);
    Station("Insurgency", "fighter", 6);
    m_node->AddData(Fight());
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    std::vector<Ref<CombatCinematicsSceneData>> scenes;
    // Any of the five lists may supply the scene for an event, so all are gathered. The entries
    // refer to the configuration's own objects: marks made by the panorama show up here, and the
    // edits further down reach the panorama.
    for (const auto* list : {&m_config->ArrivalScenes, &m_config->DepartureScenes, &m_config->DamageScenes,
                             &m_config->DestroyScenes, &m_config->DogfightScenes}) {
        scenes.insert(scenes.end(), list->begin(), list->end());
    }
    const auto playedAt = [&] {
        std::vector<int64_t> times;
        for (const auto& scene : scenes) times.push_back(scene->LastTimePlayed);
        return times;
    };
    const auto& event = m_narrator->Narrative->MajorEvents[0];
    const int64_t started = m_time->Millis;
    m_panorama->NarratorServiceOnEventTriggered(event);
    const auto combat = m_panorama->CombatCinematics();
    const auto player = combat->CurrentPlayer();
    ASSERT_TRUE(player);
    // No frame has been stepped since the event, so the scene is marked as played when it is
    // chosen and not when its load or its timeline ends.
    EXPECT_THAT(playedAt(), testing::Contains(started));
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));

    m_time->Millis += 60'000;  // past every cooldown
    // With the cooldowns out of the way, a second event that plays nothing can be put down to the
    // cinematic already running. The unchanged player and the unchanged marks show that.
    const auto before = playedAt();
    m_panorama->NarratorServiceOnEventTriggered(event);
    EXPECT_EQ(combat->CurrentPlayer(), player);
    EXPECT_EQ(playedAt(), before);
    ASSERT_TRUE(StepUntil([&] { return !combat->IsBusy(); }));
    EXPECT_TRUE(m_panorama->CamerasOn());

    // All scenes are renamed, because the test can't tell which one the event will pick. The name
    // "Missing" is looked up as Combat_Missing, as the reported error shows.
    for (const auto& scene : scenes) {
        scene->CinematicName = "Missing";
        scene->Setups[0]->SetupName = "Combat_Setup_Missing";
    }
    // The first cinematic left a fresh mark on its scene, so the clock moves on again to make it
    // eligible once more.
    m_time->Millis += 60'000;
    m_panorama->NarratorServiceOnEventTriggered(event);
    bool camerasStayed = true;
    ASSERT_TRUE(StepUntil([&] {
        // Remembers any moment at which the cameras were off. Checking at the end alone would miss
        // a short blink in the middle of the failed load.
        camerasStayed = camerasStayed && m_panorama->CamerasOn();
        return !combat->IsBusy();
    }));
    EXPECT_TRUE(camerasStayed);
    EXPECT_THAT(errors->Descriptions, ElementsAre("Failed to load cinematic setup Combat_Missing"));
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Missing"), 0);
}

// Takes one panorama through its states, each of which outweighs the one before, so data is added
// and nothing has to be removed. In each state the shots are measured every half second at two
// aspect ratios.
TEST_F(PanoramaTest, EveryStateOfTheNodeKeepsItInTheOpenMiddleOfTheScreen) {
    const auto check = [&](const char* state, double seconds) {
        // Half seconds add up exactly in a double, so 21 seconds give 42 samples. An ASSERT in
        // here leaves this lambda, and the test then goes on with the next state.
        for (double passed = 0; passed < seconds; passed += 0.5) {
            StepSeconds(0.5);
            const auto brain = PanoramaBrain();
            ASSERT_TRUE(brain);
            // Checked before the measuring, because a state in which no shot drives the camera
            // would otherwise go unnoticed: the measuring poses the camera itself.
            ASSERT_TRUE(brain->HasOverride() && brain->OverrideIncoming())
                << state << " at " << passed << " s: no shot poses the camera";
            for (const float aspect : {16.0F / 9, 21.0F / 9}) {
                EXPECT_THAT(PlacesOutsideTheMiddle(aspect), IsEmpty())
                    << state << " at " << passed << " s, aspect " << aspect;
            }
        }
    };
    OpenPanorama();
    check("empty", 21);
    Station("Insurgency", "fighter", 3);
    m_panorama->EntityModified();
    check("patrol", 17);
    m_node->CurrentOrAdd<SpaceNodeSummaryData>()->MiningActive = true;
    m_panorama->EntityModified();
    ASSERT_EQ(PlayingTimeline(), "pano_mining");
    check("mining", 17);
    m_node->AddData(Fight());
    m_panorama->EntityModified();
    ASSERT_EQ(PlayingTimeline(), "pano_combat");
    check("combat", 11);
}

// Leaves the panorama at two awkward moments, first two frames into its load and then with a
// combat cinematic on the screen, and checks that neither leaves a scene behind.
TEST_F(PanoramaTest, LeavingDuringALoadOrACinematicLeavesNothingBehind) {
    m_panorama = Make<PanoramaCinematicsManager>(m_services, m_rule, "", m_node);
    // The callback may be null, as nobody waits for this load.
    m_panorama->LoadPanorama(nullptr);
    StepFrames(2);
    m_panorama->Dispose();
    // A whole second gives anything still loading time to arrive. If the Dispose hadn't cancelled
    // the load, the scenes would turn up here.
    StepSeconds(1);
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Panorama_Main"), 0);
    EXPECT_FALSE(Scenes::Find("Panorama_Main"));
    EXPECT_FALSE(Scenes::Find("Pano_Setup_Main"));

    // Combat ends while its cinematic plays: the panorama's cameras come back, and leaving then clears everything.
    Station("Dominion", "fighter", 6);
    Station("Insurgency", "fighter", 6);
    m_node->AddData(Fight());
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    m_panorama->NarratorServiceOnEventTriggered(m_narrator->Narrative->MajorEvents[0]);
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));
    m_node->RemoveData<CombatRoundSummaryData>();
    m_panorama->EntityModified();
    // Checked without stepping a frame: the end of the fight stops the cinematic and gives the
    // cameras back within EntityModified itself.
    EXPECT_TRUE(m_panorama->CamerasOn());
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Combat_Strafe"), 0);
    m_panorama->Dispose();
    // Set to null so that the fixture's destructor doesn't dispose of it again.
    m_panorama = nullptr;
    StepFrames(3);
    // Each of the two cinematics has a main scene and a setup scene, and all four have to go.
    for (const char* name : {"Panorama_Main", "Combat_Strafe", "Pano_Setup_Main", "Combat_Setup_Strafe"}) {
        EXPECT_FALSE(Scenes::Find(name)) << name;
        EXPECT_EQ(m_cinematics->SceneCountForCinematic(name), 0) << name;
    }
    EXPECT_FALSE(m_cinematics->IsCinematicPlaying());
}

/// The sound device writes what it plays to a file, as a player's speakers would hear it.
class PanoramaSoundTest : public PanoramaTest {
protected:
    PanoramaSoundTest()
        : PanoramaTest([] {
              // SDL's disk driver writes the raw samples to the file named by the second variable.
              // Both have to be set before the audio device opens, which is why they are passed to
              // the fixture as the function that runs first.
              setenv("SDL_AUDIODRIVER", "disk", 1);
              setenv("SDL_DISKAUDIOFILE", Recording().c_str(), 1);
          }) {
        // The folder was filled when m_soundFolder was constructed, before this body began. The
        // base path that follows must be known before the banks are loaded at the end.
        m_sounds = PackedContent::FromFolder(m_soundFolder.Folder.Root());
        Engine::AkSoundEngine::AddBasePath(m_sounds->ServerFolder() / "Android/Audio");
        m_services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_definitions)));
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
        m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        m_services->Register<IUserPreferenceService>(Make<UserPreferenceService>(*m_services));
        // Comes after the services registered above, as it is constructed from the same context.
        m_audio = m_services->Register<IAudioService>(Make<AudioService>(*m_services));
        m_audio->SetAudioSetupObject(Engine::SceneObject::Create("AudioSetup"));
        // The settings' switches, as the boot flow adds them from the audio bundle.
        for (const auto event :
             {BraskSoundEvents::User_Control_Game_SFX_Mute, BraskSoundEvents::User_Control_Game_SFX_UnMute,
              BraskSoundEvents::User_Control_Music_Mute, BraskSoundEvents::User_Control_Music_UnMute}) {
            auto sound = Make<BraskSound>();
            sound->SoundName = EnumName(event);
            // The sound's number is derived from the name of the event, so the name is all that is
            // needed here.
            sound->DefaultSound = Engine::AkSoundEngine::GetIDFromString(EnumName(event));
            m_audio->AddSound(event, sound);
        }
        for (const char* bank : {"interface", "combat"}) {
            EXPECT_EQ(AudioBankManager::Instance().LoadBank(bank, false, nullptr), Engine::AKRESULT::AK_Success);
        }
    }
    /// Set BRASK_RECORDING to a file to keep what the speakers played (16-bit stereo at 44.1 kHz).
    ~PanoramaSoundTest() override {
        // The copy has to be made before the recording is deleted below. Without the variable,
        // nothing is kept.
        if (const char* keep = std::getenv("BRASK_RECORDING")) {
            std::filesystem::copy_file(Recording(), keep, std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::remove(Recording());
        unsetenv("SDL_DISKAUDIOFILE");
        // The environment belongs to the whole process, so tests that run afterwards in it would
        // otherwise inherit the disk driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    /// The loudest sample that the device writes in the next half second of real time, from 0 to 1.
    double Listen() {
        // The file keeps growing, so its size now marks where this half second begins; anything
        // recorded earlier is left out.
        const auto from = std::filesystem::file_size(Recording());
        // Real time counts here, as the device writes at its own pace. Stepped frames alone could
        // run through half a second of game time before much was written.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < until) StepFrames();
        const Bytes recorded = ReadFile(Recording());
        double loudest = 0;
        // Each sample has two bytes, so an odd start is rounded down to the beginning of its
        // sample: 4097 becomes 4096. The bound on i + 1 ignores a last sample that is half
        // written.
        for (size_t i = from & ~size_t(1); i + 1 < recorded.size(); i += 2) {
            // The low byte comes first: 0x00 followed by 0x40 gives 0x4000, or 16384, which is 0.5
            // after the division. The cast to 16 bits restores the sign of negative samples.
            const int16_t sample = static_cast<int16_t>(recorded[i] | (recorded[i + 1] << 8));
            // The sample is widened to int before abs, so the lowest value, -32768, becomes 32768
            // and gives exactly 1.0 without overflowing.
            loudest = std::max(loudest, std::abs(sample) / 32768.0);
        }
        return loudest;
    }

    /// The game's combat and interface banks, packed on their own.
    struct SoundFolder {
        // Copies in its constructor, so that the files are in place as soon as the member exists
        // and the fixture's body can pack them.
        SoundFolder() {
            for (const char* bank : {"combat", "interface"}) {
                const Path from = PackedContent::CheckoutFolder() / "content/sounds" / bank;
                const Path to = Folder / "sounds" / bank;
                std::filesystem::create_directories(to);
                for (const auto& file : std::filesystem::directory_iterator(from)) {
                    std::filesystem::copy_file(file.path(), to / file.path().filename());
                }
            }
        }
        TempFolder Folder;
    };

    static std::string Recording() {
        // The process id keeps test processes that run side by side apart, and the name stays the
        // same on each call within one process.
        return (std::filesystem::temp_directory_path() / fmt::format("brask-speakers-{}.raw", getpid())).string();
    }
    SoundFolder m_soundFolder;
    std::unique_ptr<PackedContent> m_sounds;
    Ref<AudioService> m_audio;
};

// Listens to what really reaches the device during a fight, then switches effects and music off
// and expects exact silence.
TEST_F(PanoramaSoundTest, AFightIsHeardUntilSoundIsSwitchedOffInTheSettings) {
    Station("Dominion", "fighter", 6);
    m_node->AddData(Fight());
    OpenPanorama();
    ASSERT_EQ(m_panorama->PanoramaState(), PanoramaStates::Combat);
    // 0.02 of full scale is a sample value of about 655, well above the zero that silence gives.
    EXPECT_GT(Listen(), 0.02);

    m_audio->TogglePlaySfx(false);
    m_audio->TogglePlayMusic(false);
    // The result is dropped on purpose: this half second lets sound that was mixed before the
    // switches run out, so the next one can be held to exactly zero.
    Listen();  // what was already in the device's buffer
    EXPECT_EQ(Listen(), 0);
}

/// The panorama and a combat cinematic, drawn. Set BRASK_SCREENSHOTS to a folder to keep the frames.
class PanoramaLookTest : public PanoramaTest {
protected:
    PanoramaLookTest()
        : PanoramaTest(nullptr, {.Display = Engine::DisplayMode::Offscreen, .Width = 640, .Height = 360}) {}

    /// How many pixels differ from the top-left corner's, which is the empty sky.
    int Drawn(std::string_view name) {
        // The picture is what has been rendered so far; the caller steps the engine to the moment
        // it wants before calling this.
        const auto picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}.png", name), picture->EncodePng());
        }
        // The count rests on this corner being empty. A blank picture gives 0, because every pixel
        // then equals the corner.
        const auto sky = picture->GetPixel(0, 0);
        int drawn = 0;
        // Every pixel: the panorama films its fleets from afar, small between the view's boxes.
        for (int y = 0; y < picture->Height(); ++y) {
            for (int x = 0; x < picture->Width(); ++x) drawn += picture->GetPixel(x, y) != sky;
        }
        return drawn;
    }
};

// Checks on drawn pixels what the other tests read from the scenes: ships are visible in the
// panorama and then in the combat cinematic.
TEST_F(PanoramaLookTest, AFightShowsShipsInThePanoramaAndInItsCombatCinematic) {
    // Fixes the engine's random sequence, so that choices drawn from it come out the same on each
    // run and the pictures can be compared.
    Engine::Random::Seed(5);
    Station("Dominion", "fighter", 6);
    Station("Insurgency", "fighter_insurgent", 6);
    m_node->AddData(Fight());
    BattleNarratorSettingsData settings;
    settings.MaxRoundMilestoneInterval = 2000;
    m_narrator->SetupNarrativeForRound(m_node->Current<CombatRoundSummaryData>(), settings);
    OpenPanorama();
    StepSeconds(1.5);
    // 50 pixels out of 640 by 360, which is 230,400, is a low bar that still tells distant ships
    // from an empty sky.
    EXPECT_GT(Drawn("panorama_combat"), 50);
    m_panorama->NarratorServiceOnEventTriggered(m_narrator->Narrative->MajorEvents[0]);
    ASSERT_TRUE(StepUntil([&] { return !m_panorama->CamerasOn(); }));
    StepSeconds(1);
    EXPECT_GT(Drawn("combat_cinematic"), 50);
    StepSeconds(1.2);
    // Called for the picture that it can save; the count isn't checked at this moment.
    Drawn("combat_cinematic_explosion");
}

}  // namespace
}  // namespace Brask
