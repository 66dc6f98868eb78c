/*
 * Exercises the game's audio layer against a simulated sound engine: sound definitions, bank
 * loading, the loading operations, the audio service, and the behaviours that states and scene
 * objects use to drive it. The bank fixture puts small YAML banks on the engine's path and talks
 * to the shared bank manager. The stately fixture adds a service registry and an audio service,
 * then builds behaviours that the tests enter and leave by hand. Results are read back from the
 * engine as switch and state values, started voices and playing volumes. Banks must be loaded
 * before their events can be heard, and asynchronous loads finish only as frames are stepped.
 */
#include "boot/content/operations/audio_load_operations.h"
#include "cinematics/sound/audio_components.h"
#include "cinematics/sound/audio_stately_behaviours.h"
#include "components/definitions/shared.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/native_calls.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "processors/processor_fixture.h"
#include "services/game/audio/audio_bank_manager.h"
#include "services/game/audio/audio_config.h"
#include "services/game/audio/audio_service.h"
#include "services/game/preferences/user_preference_service.h"
#include "states/stately/stately_state.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/scripted_bundles.h"

namespace Brask {
namespace {

using Engine::AKRESULT;

// IsFactionSpecific decides whether the faction is looked at. While it is off, the default id 1
// plays even for a Dominion player whose own id 2 is set.
TEST(BraskSound, PicksTheFactionsEventAndWantsBothOrNeither) {
    const auto sound = Make<BraskSound>();
    sound->SoundName = "Anthem";
    sound->DefaultSound = 1;
    sound->DominionSound = 2;
    EXPECT_EQ(sound->SoundToPlay("Dominion"), 1u);

    // With the flag on, the Dominion's id 2 alone is invalid, because the Commonwealth's is still
    // 0; setting it to 3 completes the pair.
    String error;
    sound->IsFactionSpecific = true;
    EXPECT_FALSE(sound->IsValid(error));
    sound->CommonwealthSound = 3;
    EXPECT_TRUE(sound->IsValid(error));
    EXPECT_EQ(sound->SoundToPlay("Dominion"), 2u);
    // Here a non-empty name other than Dominion, even "None", gets the Commonwealth's id, while an
    // empty name gets 0, meaning no event. Callers that want silence for a player without a
    // faction must therefore pass the empty name.
    EXPECT_EQ(sound->SoundToPlay("None"), 3u);
    EXPECT_EQ(sound->SoundToPlay(""), 0u);
}

// The expected texts are compared word for word, odd grammar included, so a change to a message in
// IsValid has to be made here too.
TEST(BraskSound, IsValidNamesWhatAnAuthorLeftOutAndEqualsComparesEveryField) {
    const struct {
        const char* name;
        bool factionSpecific;
        uint32_t dominion, commonwealth;
        const char* error;
    } cases[] = {
        {"", false, 0, 0, "No name provided for sound"},
        {"Anthem", true, 2, 0, "Enter an Commonwealth or make this event not faction specific."},
        {"Anthem", true, 0, 3, "Enter an DominionSound or make this event not faction specific."},
        {"Anthem", true, 0, 0, ""},   // neither faction's: valid
        {"Anthem", false, 2, 0, ""},  // the factions' ids are not used
    };
    for (const auto& c : cases) {
        const auto sound = Make<BraskSound>();
        sound->SoundName = c.name;
        sound->IsFactionSpecific = c.factionSpecific;
        sound->DominionSound = c.dominion;
        sound->CommonwealthSound = c.commonwealth;
        // Starting from a non-empty text shows that IsValid also clears the error of a valid
        // sound; otherwise "stale" would survive in the last two rows.
        String error = "stale";
        // An empty expected error doubles as the mark of a valid row, so the table needs no
        // separate column for the result.
        EXPECT_EQ(sound->IsValid(error), String(c.error).IsNullOrEmpty()) << c.error;
        EXPECT_EQ(error, c.error);
    }

    // Each field gets a value that differs from its changed value below, so every single change is
    // a real difference.
    const auto sound = Make<BraskSound>();
    sound->SoundName = "Anthem";
    sound->IsFactionSpecific = true;
    sound->DefaultSound = 1;
    sound->DominionSound = 2;
    sound->CommonwealthSound = 3;
    const auto copy = Make<BraskSound>();
    copy->ShallowCopy(*sound);
    EXPECT_TRUE(sound->Equals(*copy));
    // Equals takes objects of other types too and answers false for them, even for one that bears
    // the same name.
    EXPECT_FALSE(sound->Equals(*Engine::SceneObject::Create("Anthem")));
    // The first change differs from the original in letter case alone, so names are compared
    // case-sensitively.
    const std::function<void(BraskSound&)> changes[] = {
        [](BraskSound& s) { s.SoundName = "anthem"; },  [](BraskSound& s) { s.IsFactionSpecific = false; },
        [](BraskSound& s) { s.DefaultSound = 9; },      [](BraskSound& s) { s.DominionSound = 9; },
        [](BraskSound& s) { s.CommonwealthSound = 9; },
    };
    for (const auto& change : changes) {
        // A fresh copy for each change keeps the differences to one field at a time; a field left
        // out of Equals would then show up as an unexpected match.
        const auto other = Make<BraskSound>();
        other->ShallowCopy(*sound);
        change(*other);
        EXPECT_FALSE(sound->Equals(*other));
    }

    // Clearing the unused ids keeps those that the flag uses.
    copy->ClearUnusedSounds();
    // The copy is faction-specific, so its default goes from 1 to 0 while 2 and 3 stay. The
    // original, with the flag turned off below, loses 2 and 3 and keeps its 1.
    EXPECT_EQ(std::tuple(copy->DefaultSound, copy->DominionSound, copy->CommonwealthSound), std::tuple(0u, 2u, 3u));
    sound->IsFactionSpecific = false;
    sound->ClearUnusedSounds();
    EXPECT_EQ(std::tuple(sound->DefaultSound, sound->DominionSound, sound->CommonwealthSound), std::tuple(1u, 0u, 0u));
}

// Banks are found by name below the engine's base path. The content member is declared after the
// constructor but is initialised before the constructor's body runs, so its folder exists by the
// time the path is added.
class AudioBankTest : public EngineFixture {
public:
    // One event, "Beep", plays a tone of a tenth of a second. The stately fixture packs the same
    // text for its own "first" and "last" banks, so a change here reaches those tests as well.
    static constexpr const char* Bank = "sounds: {beep: [{hz: 440, seconds: 0.1}]}\nevents: {Beep: {Play: beep}}";

protected:
    AudioBankTest() { Engine::AkSoundEngine::AddBasePath(m_content->ServerFolder() / "Android/Audio"); }

    std::unique_ptr<PackedContent> m_content =
        PackedContent::FromFiles({{"sounds/first/bank.yaml", Bank}, {"sounds/last/bank.yaml", Bank}});
    // The manager is one shared instance, so what a test loads stays loaded for its later steps
    // until it is unloaded.
    AudioBankManager& m_banks = AudioBankManager::Instance();
};

// The overload that takes just a callback loads asynchronously: AK_PartialSuccess means the bank
// was asked for, and AK_Success that no new request was needed. The overload with a false flag
// loads before it returns.
TEST_F(AudioBankTest, ABankIsLoadedOnceAndAFailedOneIsTriedAgain) {
    int callbacks = 0;
    const auto count = [&](uint32_t, AKRESULT) { ++callbacks; };
    EXPECT_EQ(m_banks.LoadBank("first", count), AKRESULT::AK_PartialSuccess);
    // The second request succeeds although the bank is still on its way, so AK_Success from this
    // overload does not prove that the bank can be used. IsBankLoaded does.
    EXPECT_EQ(m_banks.LoadBank("first", count), AKRESULT::AK_Success);
    EXPECT_FALSE(m_banks.IsBankLoaded("first"));
    ASSERT_TRUE(StepUntil([&] { return m_banks.IsBankLoaded("first"); }));
    // Two requests were made for the bank but one load took place, so one callback came.
    EXPECT_EQ(callbacks, 1);

    EXPECT_EQ(m_banks.LoadBank("missing", false, nullptr), AKRESULT::AK_FileNotFound);
    // A failure leaves no mark on the bank: the second attempt reports AK_FileNotFound again
    // instead of the AK_Success given for a bank already asked for.
    EXPECT_EQ(m_banks.LoadBank("missing", false, nullptr), AKRESULT::AK_FileNotFound);

    EXPECT_EQ(m_banks.LoadBank("last", nullptr), AKRESULT::AK_PartialSuccess) << "no callback wanted";
    // Unloading during a load also forgets the request. Without that, the next call would answer
    // AK_Success as for "first" above, and its callback would not be registered.
    m_banks.UnloadBank("last");
    EXPECT_EQ(m_banks.LoadBank("last", count), AKRESULT::AK_PartialSuccess) << "unloaded while loading: asked again";
    // The count stood at 1 after "first", and the request without a callback adds nothing, so 2 is
    // reached through the second request for "last".
    ASSERT_TRUE(StepUntil([&] { return callbacks == 2; }));
    EXPECT_TRUE(m_banks.IsBankLoaded("last"));
}

// The missing bank stands between two good ones, so the outcome shows both that the banks are
// taken in order and that those after the failure are left alone.
TEST_F(AudioBankTest, LoadingInTurnStopsAtTheBankThatFails) {
    const auto config = Make<AudioConfig>();
    for (const char* name : {"first", "missing", "last"}) {
        config->InitialBanks.emplace_back(Make<AkBankData>())->BankName = name;
    }
    const auto load = LoadAudioBankOperation::Create(*config);
    // The handler is attached before LoadBanks because a synchronous load has already ended when
    // that call returns. The next line reads the exception without stepping a frame.
    load->OnFailure([](const auto&, const auto&) {})->LoadBanks(false);

    EXPECT_EQ(load->Exception()->Message(), "Failed to load audio bank missing: AK_FileNotFound");
    EXPECT_TRUE(m_banks.IsBankLoaded("first"));
    EXPECT_FALSE(m_banks.IsBankLoaded("last"));
}

// The operation asks just for banks that are not loaded yet. It has to finish by itself when none
// are left, since no callback will come to end it.
TEST_F(AudioBankTest, BanksAlreadyLoadedSucceedAtOnceAndAnAsynchronousLoadEndsWithItsFirstOutcome) {
    const auto config = Make<AudioConfig>();
    for (const char* name : {"first", "last"}) {
        config->InitialBanks.emplace_back(Make<AkBankData>())->BankName = name;
    }
    ASSERT_EQ(m_banks.LoadBank("first", false, nullptr), AKRESULT::AK_Success);
    ASSERT_EQ(m_banks.LoadBank("last", false, nullptr), AKRESULT::AK_Success);
    for (const bool async : {false, true}) {
        const auto load = LoadAudioBankOperation::Create(*config);
        load->LoadBanks(async);
        EXPECT_TRUE(load->Succeeded()) << "nothing left to load, async " << async;
    }

    // With "first" still loaded and "last" dropped, one request remains, and it cannot end inside
    // LoadBanks.
    m_banks.UnloadBank("last");
    const auto load = LoadAudioBankOperation::Create(*config);
    load->LoadBanks(true);
    EXPECT_FALSE(load->IsFinished()) << "only the bank not loaded yet is asked for, and it comes in a later frame";
    ASSERT_TRUE(StepUntil([&] { return load->IsFinished(); }));
    EXPECT_TRUE(load->Succeeded());

    // With two banks asked for, the first to come does not end the load.
    m_banks.UnloadBank("first");
    m_banks.UnloadBank("last");
    // The flag is taken inside the success handler, at the moment the operation ends. Checking the
    // banks after the wait could miss a success reported after the first of two banks.
    bool allLoaded = false;
    const auto both = LoadAudioBankOperation::Create(*config);
    both->OnSuccess([&](const auto&) { allLoaded = m_banks.IsBankLoaded("first") && m_banks.IsBankLoaded("last"); })
        ->LoadBanks(true);
    ASSERT_TRUE(StepUntil([&] { return both->IsFinished(); }));
    EXPECT_TRUE(both->Succeeded());
    EXPECT_TRUE(allLoaded) << "succeeded only once every bank had come";

    // "first" and "last" are loaded by now, so the missing bank is the one request made and its
    // failure is the first outcome.
    config->InitialBanks.emplace_back(Make<AkBankData>())->BankName = "missing";
    const auto failing = LoadAudioBankOperation::Create(*config);
    failing->OnFailure([](const auto&, const auto&) {})->LoadBanks(true);
    ASSERT_TRUE(StepUntil([&] { return failing->IsFinished(); }));
    // The asynchronous failure names the bank by its numeric id, where the synchronous one above
    // gives the name.
    EXPECT_EQ(failing->Exception()->Message(), fmt::format("Failed to load audio bank {}: AK_FileNotFound",
                                                           Engine::AkSoundEngine::GetIDFromString("missing")));
}

/// The audio service over the sound engine, the banks "first" and "last" (each with the event "Beep"), and a state
/// whose behaviours the test enters and leaves by hand.
class StatelySoundTest : public ProcessorFixture {
protected:
    // Tests that need switch or state lists replace this plain set-up object with one that carries
    // them. The one created here has no lists, but it gives the service an object to set switches
    // on.
    StatelySoundTest() {
        Engine::AkSoundEngine::AddBasePath(m_content->ServerFolder() / "Android/Audio");
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        Services->Register<IUserPreferenceService>(Make<UserPreferenceService>(*Services));
        Audio = Services->Register<IAudioService>(Make<AudioService>(*Services));
        Audio->SetAudioSetupObject(Engine::SceneObject::Create("AudioSetup"));
        m_context->Services = Services.Get();
    }

    // Puts the behaviour beside a new state on its own object and initialises it without entering
    // the state. The test sets the behaviour's fields next and then calls OnStateEnter and
    // OnStateLeave itself, in the order it wants to check.
    template <class Behaviour>
    Ref<Behaviour> OnState() {
        const auto object = Engine::SceneObject::Create("State");
        const auto state = object->AddComponent<StatelyState>();
        auto behaviour = object->AddComponent<Behaviour>();
        behaviour->Initialize(m_context, state);
        return behaviour;
    }
    // Pushes a summary for player "me" that sets nothing but the faction. Until a test calls this
    // there is no summary, which the service treats as a player without a faction.
    void Faction(const char* faction) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.Faction = faction; });
             })});
    }
    static Ref<AkBankData> Bank(const char* name) {
        auto bank = Make<AkBankData>();
        bank->BankName = name;
        return bank;
    }
    static Ref<AkStateData> State(uint32_t group, uint32_t value) {
        auto state = Make<AkStateData>();
        state->GroupId = group;
        state->ValueId = value;
        return state;
    }

    Ref<IAudioService> Audio;
    AudioBankManager& Banks = AudioBankManager::Instance();

    /// The game's music, whose tune follows the faction, a looping effect, and the player's mute switches.
    static constexpr const char* GameBank = R"(sounds:
  tune: [{hz: 220, seconds: 4}]
  unknown: [{hz: 330, seconds: 4}]
  hum: [{hz: 440, seconds: 4}]
events:
  Play_Music: {Play: tune, Switch: Faction, Cases: {Unknown: unknown}, Loop: true, Bus: music}
  Sec_Map_Tap_In: {Play: hum, Loop: true}
  User_Control_Music_Mute: {Mute: music}
  User_Control_Music_UnMute: {Unmute: music}
  User_Control_Game_SFX_Mute: {Mute: sfx}
  User_Control_Game_SFX_UnMute: {Unmute: sfx}
)";

private:
    // The bank "game" is used by the music test alone; the other two are interchangeable except
    // for their names, so tests can tell which one was loaded.
    std::unique_ptr<PackedContent> m_content =
        PackedContent::FromFiles({{"sounds/first/bank.yaml", AudioBankTest::Bank},
                                  {"sounds/last/bank.yaml", AudioBankTest::Bank},
                                  {"sounds/game/bank.yaml", GameBank}});
    // The behaviours of one test share this context, whose property block starts out empty.
    Ref<StatelyContext> m_context = Make<StatelyContext>(Make<PropertyBlock>());
};

// A faction's bank is chosen when the loader is faction-specific, both banks are set and the
// player has a faction. In the first table no default is set, so falling back to it shows as no
// bank loaded.
TEST_F(StatelySoundTest, AStatesBankIsTheFactionsWhenBothFactionsHaveOneAndIsLoadedOrUnloadedAsItSays) {
    const struct {
        const char* faction;
        bool factionSpecific;
        bool bothFactions;
        const char* loaded;
    } cases[] = {
        {"Dominion", true, true, "first"},   // the Dominion's bank
        {"Insurgency", true, true, "last"},  // the other faction's
        {"Insurgency", false, true, ""},     // not faction-specific: the default, here none
        {"Dominion", true, false, ""},       // only one faction's bank: the default
        {"None", true, true, ""},            // a player of neither faction: the default
    };
    for (const auto& c : cases) {
        Faction(c.faction);
        const auto loader = OnState<BraskAudioStatelyBankLoader>();
        loader->FactionSpecific = c.factionSpecific;
        loader->DominionAkBankData = Bank("first");
        // Leaving this bank out in the fourth row makes the pair incomplete, so even a Dominion
        // player, whose own bank is set, gets the default.
        if (c.bothFactions) loader->CommonwealthBankData = Bank("last");
        loader->OnStateEnter();
        // Looking at both banks also catches a loader that brings in the other faction's bank
        // along with the right one.
        for (const char* bank : {"first", "last"}) {
            EXPECT_EQ(Banks.IsBankLoaded(bank), String(bank) == c.loaded) << c.faction << " " << bank;
        }
        loader->OnStateLeave();
        EXPECT_EQ(Banks.IsBankLoaded(c.loaded), String(c.loaded) != "") << "kept: it does not unload on leaving";
        // The manager outlives the row, so a bank kept here would make the next row's result look
        // wrong.
        Banks.UnloadBank("first");
        Banks.UnloadBank("last");
    }

    // With the default set, the loader may unload on leaving, and the unloader unloads on entering or on leaving.
    for (const bool unloadOnLeave : {false, true}) {
        const auto loader = OnState<BraskAudioStatelyBankLoader>();
        loader->DefaultBankData = Bank("first");
        loader->UnloadOnLeave = unloadOnLeave;
        loader->OnStateEnter();
        EXPECT_TRUE(Banks.IsBankLoaded("first"));
        loader->OnStateLeave();
        EXPECT_EQ(Banks.IsBankLoaded("first"), !unloadOnLeave);

        // The unloader needs something to unload, so "last" is loaded by hand, synchronously,
        // before the state is entered.
        Banks.LoadBank("last", false, nullptr);
        const auto unloader = OnState<BraskAudioStatelyBankUnloader>();
        unloader->DefaultBankData = Bank("last");
        unloader->UnloadOnLeave = unloadOnLeave;
        unloader->OnStateEnter();
        // With UnloadOnLeave off the bank goes on entering; with it on, the bank survives entering
        // and goes on leaving. Either way it is gone at the end.
        EXPECT_EQ(Banks.IsBankLoaded("last"), unloadOnLeave) << "unloaded on entering unless told to wait";
        unloader->OnStateLeave();
        EXPECT_FALSE(Banks.IsBankLoaded("last"));
        // When the loader was told to keep its bank, "first" is still loaded here and has to go
        // before the second round.
        Banks.UnloadBank("first");
    }
}

// The events' enum values serve as indexes into the lists on the set-up object. With 50 and 51 in
// the list, PlayerCommonwealth is entry 0 and gives 50, and PlayerDominion is entry 1 and gives
// 51. Reordering the enum or the scene's list changes which switch is set.
TEST_F(StatelySoundTest, ASwitchOrStateByItsEventIsTheScenesEntryAtThatPlaceAndNothingPastTheList) {
    const auto setup = Engine::SceneObject::Create("AudioSetup");
    const auto lists = setup->AddComponent<BraskAudioEventSwitches>();
    for (uint32_t value : {50u, 51u}) {
        auto entry = lists->EventSwitchs.emplace_back(Make<AkSwitchData>());
        entry->GroupId = 5;
        entry->ValueId = value;
    }
    lists->EventStates.push_back(State(6, 60));
    Audio->SetAudioSetupObject(setup);

    Audio->SetAkSwitch(BraskSwitchEvents::PlayerDominion);
    EXPECT_EQ(Audio->GetAkSwitch(5), 51u);
    // SectorNeutral's index lies beyond the two entries, so the call changes nothing and 51 from
    // the call before remains.
    Audio->SetAkSwitch(BraskSwitchEvents::SectorNeutral);
    EXPECT_EQ(Audio->GetAkSwitch(5), 51u) << "past the scene's list";
    Audio->SetAkSwitch(BraskSwitchEvents::PlayerCommonwealth);
    EXPECT_EQ(Audio->GetAkSwitch(5), 50u);
    // ScreenLogin is entry 0 of the states, which are a list of their own, so group 6 gets 60.
    dynamic_cast<AudioService&>(*Audio).SetAkState(BraskStateEvents::ScreenLogin);
    EXPECT_EQ(Engine::AkSoundEngine::GetState(6), 60u);
}

// List announces an asset that is still loading, and Finish delivers it, or a failure when given
// null. Frames are stepped between the two because the operations notice progress as frames pass.
TEST_F(StatelySoundTest, TheConfigurationAndTheSoundsLoadFromTheBundlesAndAnyFailureSaysWhat) {
    ScriptedBundles bundles;
    const auto config = Make<AudioConfig>();
    const auto wrong = Make<BraskSound>();
    // The configuration: loaded, not loaded, or something else under its name.
    for (const Ref<Object>& asset : {Ref<Object>(config), Ref<Object>(), Ref<Object>(wrong)}) {
        bundles.List("audio_config");
        const auto load = LoadAudioConfigOperation::Create(bundles, "audio_config");
        StepFrames(2);
        EXPECT_FALSE(load->IsFinished()) << "still loading";
        bundles.Finish("audio_config", asset);
        StepFrames(2);
        ASSERT_TRUE(load->IsFinished());
        // An asset of another type counts as a failure with the same message as one that did not
        // load, and Config stays null in both cases.
        EXPECT_EQ(load->Config, asset == config ? config : nullptr);
        EXPECT_EQ(load->Exception() ? load->Exception()->Message() : "",
                  asset == config ? "" : "Unable to load audio config.");
        // The handle is given back on failure as well as on success; the sound loads further down
        // are held to the same rule.
        EXPECT_EQ(bundles.OpenHandles(), 0);
    }

    // No configuration, or one without bundles: a failure kept for the handler that comes.
    for (const auto& missing : {Ref<AudioConfig>(), config}) {
        // The configuration has no bundles at this point, so it is refused just like a null one.
        // Create returns an operation that has already failed, and its exception can be read
        // without a handler.
        EXPECT_EQ(LoadAudioEventsOperation::Create(bundles, missing)->Exception()->Message(), "AudioConfig not loaded");
    }

    // Of the bundles' assets, only sounds named after a sound event are taken; others are skipped even if they fail.
    config->Bundles = {"audio"};
    const auto button = Make<BraskSound>();
    bundles.Finish("audio_config", config);  // not named after an event
    // A null asset would fail the load if its name were a sound event's; "Notes" is not one, so it
    // does no harm.
    bundles.Finish("Notes", nullptr);
    bundles.Finish("Play_UI_Button", button);
    // This name does belong to an event, so the operation has to wait for the asset before it can
    // tell whether it is a sound.
    bundles.List("Play_Music");
    const auto load = LoadAudioEventsOperation::Create(bundles, config);
    StepFrames(2);
    EXPECT_FALSE(load->IsFinished()) << "waits for every sound";
    bundles.Finish("Play_Music", config);  // named after one, but not a sound
    StepFrames(2);
    ASSERT_TRUE(load->Succeeded());
    // Play_Music arrived as a configuration and was passed over without an error, which leaves the
    // button as the one sound taken.
    EXPECT_EQ(load->LoadedAssets.Keys(), std::vector{BraskSoundEvents::Play_UI_Button});
    EXPECT_EQ(load->LoadedAssets.At(BraskSoundEvents::Play_UI_Button), button);
    EXPECT_EQ(bundles.OpenHandles(), 0);

    // Null under an event's name means that the sound failed to load. That ends the whole
    // operation, unlike an asset of the wrong type.
    bundles.Finish("Sec_Map_Tap_In", nullptr);
    const auto failing = LoadAudioEventsOperation::Create(bundles, config);
    StepFrames(2);
    EXPECT_EQ(failing->Exception()->Message(), "Unable to load sound: Sec_Map_Tap_In");
    EXPECT_EQ(bundles.OpenHandles(), 0);
}

// Three posts are expected with a registry: enabling, disabling, and index 0 of the one-entry
// list. Indexes -1 and 1 fall outside the list and are ignored.
TEST_F(StatelySoundTest, AnEventControllerPostsOnEnablingDisablingAndForAnAnimationsIndexInTheList) {
    ASSERT_EQ(Banks.LoadBank("first", false, nullptr), AKRESULT::AK_Success);
    int started = 0;
    const auto listen = [&](const Engine::AkSoundEngine::Voice&) { ++started; };
    Engine::AkSoundEngine::SoundStarted().Add(listen);
    const auto beep = Make<BraskSound>();
    beep->DefaultSound = Engine::AkSoundEngine::GetIDFromString("Beep");

    for (const bool registry : {false, true}) {
        // The controller finds the audio service through this global registry, so without one it
        // must stay silent rather than fail.
        IServiceContext::Instance() = registry ? Services : nullptr;
        started = 0;
        const auto object = Engine::SceneObject::Create("Emitter");
        // The object is inactive while its fields are filled in. Were it active, the component
        // would be enabled before OnEnableEvent was set and the first sound would be lost.
        object->SetActive(false);
        const auto controller = object->AddComponent<AudioEventController>();
        controller->OnEnableEvent = beep;
        controller->OnDisableEvent = beep;
        controller->AnimationEventSounds = {beep};
        object->SetActive(true);
        object->SetActive(false);
        for (int index : {-1, 0, 1}) controller->PlayEventSound(index);
        EXPECT_EQ(started, registry ? 3 : 0) << "enabled, disabled and the first animation sound";
    }
}

// The table maps an interaction to a sound event by its name as text, so a misspelt name shows up
// as late as posting.
TEST_F(StatelySoundTest, ATapSelectOrUnselectPlaysTheSoundItsTableNamesAndAnUnknownNameOnlyWarns) {
    ASSERT_EQ(Banks.LoadBank("first", false, nullptr), AKRESULT::AK_Success);
    std::vector<uint32_t> started;
    Engine::AkSoundEngine::SoundStarted().Add(
        [&](const Engine::AkSoundEngine::Voice& voice) { started.push_back(voice.EventId); });
    const auto beep = Make<BraskSound>();
    beep->DefaultSound = Engine::AkSoundEngine::GetIDFromString("Beep");
    Audio->AddSound(BraskSoundEvents::Sec_Map_Tap_In, beep);
    const auto table = Make<SoundEventsData>();
    table->SoundBank.Add(SoundEventType::Tap, "Sec_Map_Tap_In");
    // The doubled last letter is deliberate: it makes a name that matches no sound event.
    table->SoundBank.Add(SoundEventType::Select, "Sec_Map_Tap_Inn");
    const auto emitter = Engine::SceneObject::Create("Emitter");

    // The capture has to exist before the posts, or the warning would go by unrecorded.
    const LogCapture log;
    Audio->ParseAndPostEvent(table, SoundEventType::Tap, emitter);
    EXPECT_THAT(started, testing::ElementsAre(beep->DefaultSound));
    Audio->ParseAndPostEvent(table, SoundEventType::Select, emitter);
    Audio->ParseAndPostEvent(table, SoundEventType::Unselect, emitter);
    Audio->ParseAndPostEvent(nullptr, SoundEventType::Tap, emitter);
    EXPECT_EQ(started.size(), 1u) << "a name of no sound, an event the table leaves out, no table";
    // One warning for four posts: the entry that is left out and the null table are passed over
    // without this message.
    EXPECT_EQ(log.Count("Unknown sound event \"Sec_Map_Tap_Inn\""), 1);
}

// A faction-specific sound plays the local player's faction's event; a player of no known faction hears none of it.
TEST_F(StatelySoundTest, AFactionsSoundPlaysThePlayersFactionsEventAndNothingForNoFaction) {
    ASSERT_EQ(Banks.LoadBank("first", false, nullptr), AKRESULT::AK_Success);
    std::vector<uint32_t> started;
    Engine::AkSoundEngine::SoundStarted().Add(
        [&](const Engine::AkSoundEngine::Voice& voice) { started.push_back(voice.EventId); });
    const auto anthem = Make<BraskSound>();
    anthem->IsFactionSpecific = true;
    anthem->DefaultSound = Engine::AkSoundEngine::GetIDFromString("Beep");
    anthem->DominionSound = Engine::AkSoundEngine::GetIDFromString("Beep");
    anthem->CommonwealthSound = Engine::AkSoundEngine::GetIDFromString("Boop");
    const auto emitter = Engine::SceneObject::Create("Emitter");

    // The default id is an event of the loaded bank, so falling back to it for a player without a
    // faction would be heard here.
    Audio->PostEvent(anthem, emitter);
    EXPECT_TRUE(started.empty()) << "no summary yet, so no faction's event";
    Faction("Dominion");
    Audio->PostEvent(anthem, emitter);
    EXPECT_THAT(started, testing::ElementsAre(anthem->DominionSound));
}

/// Counts the requests for the device's audio.
class AudioFocus final : public AndroidNativeUtil {
public:
    // Granting the request lets the service carry on as it would on a device that gives it the
    // audio.
    bool RequestAudioFocus() override {
        ++Requests;
        return true;
    }

    int Requests = 0;
};

// A request is due when music goes from stored as off to on. Music that was on already, or is
// being switched off, asks for nothing.
TEST_F(StatelySoundTest, MusicAsksForTheDevicesAudioOnlyAsItIsSwitchedBackOn) {
    const auto focus = Make<AudioFocus>();
    NativeCalls::Instance().Utils = focus;
    const auto preferences = Services->GetProvider<IUserPreferenceService>();
    Audio->TogglePlayMusic(true);
    Audio->TogglePlayMusic(false);
    EXPECT_EQ(focus->Requests, 0) << "music already on, then off";
    // The stored preference is set to off first, so the toggle that follows counts as switching
    // back on.
    preferences->SetPlayMusic(false);
    Audio->TogglePlayMusic(true);
    EXPECT_EQ(focus->Requests, 1);
}

// The music starts on its own object as a player of no faction yet hears it, under the configured state; the player's
// switches mute and unmute the effects and the music, each its own, and music switched back on takes back the sound
// that the device's own music held.
TEST_F(StatelySoundTest, TheMusicStartsForNoFactionAndThePlayersSwitchesMuteAndUnmuteEffectsAndMusic) {
    using Engine::AkSoundEngine;
    ASSERT_EQ(Banks.LoadBank("game", false, nullptr), AKRESULT::AK_Success);
    for (const auto event :
         {BraskSoundEvents::Play_Music, BraskSoundEvents::Sec_Map_Tap_In, BraskSoundEvents::User_Control_Music_Mute,
          BraskSoundEvents::User_Control_Music_UnMute, BraskSoundEvents::User_Control_Game_SFX_Mute,
          BraskSoundEvents::User_Control_Game_SFX_UnMute}) {
        const auto sound = Make<BraskSound>();
        // The bank's events bear the names of the enum's values, so the id of the name is the id
        // of the event.
        sound->DefaultSound = AkSoundEngine::GetIDFromString(EnumName(event));
        Audio->AddSound(event, sound);
    }
    const auto setup = Engine::SceneObject::Create("AudioSetup");
    const auto lists = setup->AddComponent<BraskAudioEventSwitches>();
    // The order matters, because the service picks switches by their place in this list:
    // Commonwealth, Dominion, then Unknown for a player without a faction.
    for (const char* faction : {"Commonwealth", "Dominion", "Unknown"}) {
        auto entry = lists->EventSwitchs.emplace_back(Make<AkSwitchData>());
        entry->GroupId = AkSoundEngine::GetIDFromString("Faction");
        entry->ValueId = AkSoundEngine::GetIDFromString(faction);
    }
    Audio->SetAudioSetupObject(setup);
    const auto config = Make<AudioConfig>();
    config->InitialState = State(9, 90);
    // The configuration and the set-up object have to be in place before the music starts, since
    // starting it applies the initial state 90 and the faction switch.
    Audio->SetConfig(config);

    Audio->LoadInitialMusic();
    Audio->PostEvent(BraskSoundEvents::Sec_Map_Tap_In);
    // Maps each playing sound to whether its volume is above zero. A muted voice stays in the map
    // as false, whereas a stopped one would be missing, so the checks below tell muting from
    // stopping.
    const auto volumes = [] {
        std::map<String, bool> audible;
        for (const auto& voice : AkSoundEngine::PlayingVoices()) audible[voice.Sound] = voice.Volume > 0;
        return audible;
    };
    using Heard = std::map<String, bool>;
    EXPECT_EQ(volumes(), (Heard{{"unknown", true}, {"hum", true}})) << "the tune of no faction, on the music's object";
    EXPECT_EQ(AkSoundEngine::GetState(9), 90u);

    const auto preferences = Services->GetProvider<IUserPreferenceService>();
    // The rows build on one another: music off, effects off, effects on, music on. In the third
    // row the effect is back while the music stays muted, which shows that the two switches do not
    // touch each other.
    const struct {
        bool sfx;
        bool on;
        Heard heard;
    } switches[] = {
        {false, false, {{"unknown", false}, {"hum", true}}},
        {true, false, {{"unknown", false}, {"hum", false}}},
        {true, true, {{"unknown", false}, {"hum", true}}},
        {false, true, {{"unknown", true}, {"hum", true}}},
    };
    for (const auto& s : switches) {
        s.sfx ? Audio->TogglePlaySfx(s.on) : Audio->TogglePlayMusic(s.on);
        EXPECT_EQ(volumes(), s.heard) << (s.sfx ? "effects " : "music ") << s.on;
    }

    // The device's own music silences the game's until the player switches the game's back on.
    AkSoundEngine::MuteBackgroundMusic(true);
    // As with the audio focus, music has to be stored as off for the next switch to count as
    // turning it back on. That is what lifts the mute set for the device's own music.
    preferences->SetPlayMusic(false);
    Audio->TogglePlayMusic(false);
    Audio->TogglePlayMusic(true);
    EXPECT_EQ(volumes(), (Heard{{"unknown", true}, {"hum", true}}));

    // The stored preferences are applied as the sound comes up.
    preferences->SetPlaySound(false);
    Audio->InitializeUserPrefs();
    EXPECT_EQ(volumes(), (Heard{{"unknown", false}, {"hum", false}}));
}

TEST_F(StatelySoundTest, AStateSetsItsSoundStateOrMusicSwitchAndBringsBackTheOneBeforeAsItIsLeft) {
    // Setting 70 beforehand gives the behaviour an earlier value to remember on entering and bring
    // back on leaving.
    Engine::AkSoundEngine::SetState(7, 70);
    const auto mood = OnState<BraskAudioStatelyState>();
    mood->AkState = State(7, 71);
    mood->OnStateEnter();
    EXPECT_EQ(Engine::AkSoundEngine::GetState(7), 71u);
    mood->OnStateLeave();
    EXPECT_EQ(Engine::AkSoundEngine::GetState(7), 70u) << "the value from before it was entered";

    // This overload takes a group and a value directly, so no list on the set-up object is needed.
    Audio->SetAkSwitch(8, 80);
    const auto music = OnState<BraskAudioStatelySwitch>();
    music->AkSwitch = Make<AkSwitchData>();
    music->AkSwitch->GroupId = 8;
    music->AkSwitch->ValueId = 81;
    music->OnStateEnter();
    EXPECT_EQ(Audio->GetAkSwitch(8), 81u) << "on the music's object";
    music->OnStateLeave();
    EXPECT_EQ(Audio->GetAkSwitch(8), 80u);

    // Without a state or switch set there is nothing to set or bring back.
    const auto none = OnState<BraskAudioStatelyState>();
    none->OnStateEnter();
    none->OnStateLeave();
    const auto noSwitch = OnState<BraskAudioStatelySwitch>();
    noSwitch->OnStateEnter();
    noSwitch->OnStateLeave();
    EXPECT_EQ(Engine::AkSoundEngine::GetState(7), 70u);
    EXPECT_EQ(Audio->GetAkSwitch(8), 80u);
}

TEST_F(StatelySoundTest, AStatePostsItsSoundsOnEnteringAndLeavingAndASwitchTriggerSetsItsSwitchWhereItSays) {
    ASSERT_EQ(Banks.LoadBank("first", false, nullptr), AKRESULT::AK_Success);
    std::vector<uint32_t> started;
    const auto listen = [&](const Engine::AkSoundEngine::Voice& voice) { started.push_back(voice.EventId); };
    Engine::AkSoundEngine::SoundStarted().Add(listen);
    const auto beep = Make<BraskSound>();
    beep->DefaultSound = Engine::AkSoundEngine::GetIDFromString("Beep");
    const auto sounds = OnState<BraskAudioStatelyEvent>();
    sounds->EnterSoundEvent = beep;
    sounds->OnStateEnter();
    EXPECT_THAT(started, testing::ElementsAre(beep->DefaultSound)) << "on entering";
    sounds->OnStateLeave();
    EXPECT_EQ(started.size(), 1u) << "no sound for leaving";
    // One sound came from the first entry; entering and leaving again with both sounds set adds
    // two, which makes three.
    sounds->LeaveSoundEvent = beep;
    sounds->OnStateEnter();
    sounds->OnStateLeave();
    EXPECT_EQ(started.size(), 3u);

    // A switch trigger sets its switch on its own object, or on the audio set-up object when told to; without the
    // application's registry it sets nothing.
    const struct {
        bool registry;
        bool useGlobalObject;
        bool onOwnObject;
        bool onSetupObject;
    } cases[] = {{false, false, false, false}, {true, false, true, false}, {true, true, false, true}};
    for (const auto& c : cases) {
        IServiceContext::Instance() = c.registry ? Services : nullptr;
        const auto object = Engine::SceneObject::Create("Emitter");
        // The trigger fires on enabling, so its group, value and target have to be set while the
        // object is still inactive.
        object->SetActive(false);
        const auto trigger = object->AddComponent<BraskAkSwitch>();
        trigger->GroupId = 9;
        trigger->ValueId = 90;
        trigger->Trigger = Engine::SwitchTrigger::Moment::Enable;
        trigger->UseGlobalObject = c.useGlobalObject;
        object->SetActive(true);
        // Both places are checked in each row, so a switch set on the wrong object, or on both, is
        // noticed.
        EXPECT_EQ(Engine::AkSoundEngine::GetSwitch(9, object) == 90, c.onOwnObject) << c.registry << c.useGlobalObject;
        EXPECT_EQ(Engine::AkSoundEngine::GetSwitch(9, Audio->GetAudioSetupObject()) == 90, c.onSetupObject);
        // The set-up object is shared by the rows, unlike the emitter, so its switch goes back to
        // 0 to keep one row's value from counting in the next.
        Engine::AkSoundEngine::SetSwitch(9, 0, Audio->GetAudioSetupObject());
    }
}

}  // namespace
}  // namespace Brask
