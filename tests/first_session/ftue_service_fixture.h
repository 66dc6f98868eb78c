/*
 * Sets up a local first session for tests and records what its socket hands on. The fixture's
 * constructor registers definitions and services, and Start then brings up the session, its socket
 * and its subscriptions, in that order. A subscription is answered on a later frame: the answer
 * passes through the socket's event into OnMessage, which keeps it in Frames and applies its
 * updates to the entity store. The saved account belongs to the fixture and not to the session, so
 * a test can stop, start again and find the world it saved.
 */
#pragma once

#include <gmock/gmock.h>
#include "app/application_manager.h"
#include "app/endpoint_services_utils.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/json.h"
#include "first_session/ftue_controller.h"
#include "first_session/ftue_helpers.h"
#include "first_session/ftue_service.h"
#include "first_session/ftue_utils.h"
#include "first_session/ftue_world_fixture.h"
#include "first_session/network/ftue_subscriptions_service.h"
#include "first_session/network/ftue_websocket_service.h"
#include "first_session/requests/ftue_request_services.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/time/universe_time_provider.h"
#include "network/messages/update_message.h"
#include "network/stomp/stomp_utils.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::FirstSessionTesting {

// Runs the setter on the new object before returning it, so nested calls build a whole definition
// tree in one expression: the inner object is complete when the outer field receives it. T has to
// be named at the call, because it cannot be deduced from a generic lambda.
template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    auto data = Make<T>();
    set(*data);
    return data;
}

/// The account store as the first session sees it: one current account and its saved world, kept as the JSON texts
/// that the real store writes.
class SavedAccount final : public IFTUEAccountService {
public:
    // This map stays empty, since nothing here fills it; the one account is reached through
    // Current.
    const Map<String, Ref<FTUEAccount>>& Accounts() const override { return m_accounts; }
    Ref<FTUEAccount> GetCurrentFTUEAccount() const override { return Current; }
    void ClearCurrentFTUEAccount() override { Current = nullptr; }
    void RemoveFTUEAccount(const String&) override {}
    // Ignores the id and returns the account already held, which is null once
    // ClearCurrentFTUEAccount has run.
    Ref<FTUEAccount> CreateFTUEAccount(const String&) override { return Current; }
    void SaveFTUEAccountCacheToDisk() override {}
    void ClearFTUEAccountCache() override {}
    void SetupFTUEForAccount(const Ref<BraskAccount>&) override {}
    // A null player or galaxy is stored as an empty text, which GetFTUEStateData turns back into
    // null. Both methods dereference Current, so an account has to be set when they run.
    void SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>& player, const Ref<FTUEGalaxyContent>& galaxy) override {
        Current->PlayerData = player ? PrintJson(ToJson(*player)) : String();
        Current->GalaxyData = galaxy ? PrintJson(ToJson(*galaxy)) : String();
    }
    // The two texts are read independently and handed to the parser unchecked. A test can
    // therefore put broken JSON into one of them and see how the session copes.
    void GetFTUEStateData(Ref<FTUEPlayerContent>& player, Ref<FTUEGalaxyContent>& galaxy) override {
        player = Current->PlayerData.IsNullOrEmpty()
                     ? nullptr
                     : FromJson<Ref<FTUEPlayerContent>>(ParseJson(Current->PlayerData.View()));
        galaxy = Current->GalaxyData.IsNullOrEmpty()
                     ? nullptr
                     : FromJson<Ref<FTUEGalaxyContent>>(ParseJson(Current->GalaxyData.View()));
    }

    Ref<FTUEAccount> Current = With<FTUEAccount>([](auto& a) {
        a.Username = "FTUE";
        a.UserId = "11111111-2222-3333-4444-555555555555";
        a.Faction = "Dominion";
    });

private:
    Map<String, Ref<FTUEAccount>> m_accounts;
};

/// A user who is, or is not, in the first session.
class FirstSessionUser final : public SessionOnlyAuthService {
public:
    // Read afresh on each call, so a test can flip InFTUE between two checks on the same user.
    bool IsCurrentUserInFTUE() override { return InFTUE; }
    bool InFTUE = true;
};

/// One frame as the client's socket layer handed it on.
struct Received {
    Ref<StompMessage> Frame;
    Ref<UpdateMessage> Update;
    // Invalid for an answer without a body.
    MessageTypes Type;
};

/// The types of a frame's records, in the order of its body.
inline std::vector<MessageTypes> RecordTypes(const StompMessage& frame) {
    // Walks the records by their headers: four bytes of payload length, high byte first, then two
    // bytes of type. The body {0, 0, 0, 1, 0, 25, 7} gives length 1 and type 25, and the walk ends
    // at offset 7.
    std::vector<MessageTypes> types;
    // An answer without content yields an empty list, so callers check for that before taking the
    // first type.
    if (!frame.ContentAsBytes) return types;
    const Bytes& body = *frame.ContentAsBytes;
    // Stops when fewer than six bytes are left, so a cut-off header is not read.
    for (size_t at = 0; at + 6 <= body.size();) {
        const size_t length = (size_t(body[at]) << 24) | (size_t(body[at + 1]) << 16) | (size_t(body[at + 2]) << 8) |
                              size_t(body[at + 3]);
        types.push_back(static_cast<MessageTypes>((body[at + 4] << 8) | body[at + 5]));
        // The length counts the payload alone, so the six header bytes are added to reach the next
        // record.
        at += 6 + length;
    }
    return types;
}

/// The first session as the game state starts it: the service, its socket and its subscriptions, with the client's
/// message parser and entity store behind the socket.
class FTUEServiceTest : public FTUEWorldFixture {
protected:
    // The session is not started here, which leaves a test room to add its own definitions before
    // it calls Start.
    FTUEServiceTest() {
        // There is a single slot, number 1, so a second building ordered for it finds it taken.
        Define("BuildingSlotConfig", {With<BuildingSlotConfigurationData>([](auto& d) {
                   d.BuildingSlots = With<BuildingSlotsDefinitionData>(
                       [](auto& s) { s.BuildingSlots = {With<BuildingSlotData>([](auto& slot) { slot.Id = 1; })}; });
               })});
        // The name ends in the saved account's faction. The 100 ore are the stock from which the
        // tests count every cost, and the commander is the one they send out with fleets.
        Define("factionconfig_Dominion", {With<FactionConfigurationData>([](auto& d) {
                   d.FtuePlayerState = With<NewPlayerStateData>([](auto& s) {
                       s.Items = {With<ItemWithAmountData>([](auto& i) {
                           i.Item = "ore";
                           i.Amount = 100;
                       })};
                       s.Commanders = {With<InitialCommanderData>([](auto& c) {
                           c.CommanderDefinition = "commander_kira";
                           c.CommanderProperties = With<CommanderPropertiesData>([](auto& p) {
                               p.Name = "Kira";
                               p.Race = "human";
                               p.Avatar = "avatar_kira";
                           });
                       })};
                   });
               })});
        // Both sides lead to the same job, so the first task resolves whichever faction the player
        // has.
        Define(FTUEPlayerContent::FIRST_TASK, {With<TaskDefinitionData>([](auto& d) {
                   d.DominionJob = "job_intro";
                   d.InsurgencyJob = "job_intro";
               })});
        Define("job_intro", {With<JobObjectiveDefinitionData>([](auto& d) {
                   d.ObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum::ViewDialogue;
               })});

        // Adds to a definition that has to exist already, as the lookup's result is used without a
        // check. The two narratives differ so that a test can tell which side was chosen.
        Definitions->TryGetDefinition("shared_constants")->AddData(With<ConstantsData>([](auto& d) {
            d.CombatSettings = With<CombatSettingsData>([](auto& c) { c.FtueBattleTickIntervalMS = 750; });
            d.FtueSettings = With<FTUESettingsData>([](auto& f) {
                f.DominionCombatNarrative = "narrative_dominion";
                f.CommonwealthCombatNarrative = "narrative_commonwealth";
            });
            d.CombatCinematicSettings =
                With<CombatCinematicSettingsData>([](auto& c) { c.FtueCombatCinematicsConfig = "cinematics_ftue"; });
        }));
        // Has to come first: the lines below register the instance and dereference it for the time
        // provider.
        ApplicationManager::InitializeOnLoadBeforeScene();
        Services->Register<IApplicationManager>(ApplicationManager::Instance());
        Services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        Services->Register<IUniverseTimeProvider>(Make<UniverseTimeProvider>(*ApplicationManager::Instance()));
        Services->Register<IFTUEAccountService>(Accounts);
        Services->Register<IUIActionRegistry>(Actions);
    }
    // Ends a session that the test left running, while the fixture's members still exist; without
    // a session Stop returns at once.
    ~FTUEServiceTest() override { Stop(); }

    /// What the game state does on entering with a first-session user.
    void Start() {
        Service = Services->Register<IFTUEService>(Make<FTUEService>(*Services));
        bool started = false;
        // The callback has to run inside this call, because the flag is checked on the next line.
        Service->StartFTUE([&] { started = true; });
        ASSERT_TRUE(started);
        Socket = Services->Register<IWebsocketService>(Make<FTUEWebsocketService>(*Services));
        Subscriptions = Make<FTUESubscriptionsService>(*Services);
        // Added before the connection is requested, so no frame can arrive unheard.
        Socket->OnStompWebsocketMessageReceived.Add(
            [this](const auto& frame, const auto& update, MessageTypes type) { OnMessage(frame, update, type); });
        Socket->RequestConnection();
    }
    /// What it does on leaving.
    void Stop() {
        if (!Service) return;
        // The socket closes before the session is stopped, so nothing sent during the stop reaches
        // the fixture. Frames is not cleared, and clearing Service at the end makes a second Stop
        // harmless.
        Socket->Disconnect();
        Services->UnregisterServiceProvider<IWebsocketService>(Socket);
        FTUEController::StopFTUE(*Services);
        Service = nullptr;
    }

    /// As the view service does: apply what arrived to the entity store.
    void OnMessage(const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update, MessageTypes type) {
        Frames.push_back({frame, update, type});
        // Every frame goes through the same entry, whatever its label. Updating the store straight
        // afterwards lets a test look up an entity as soon as the frames have been stepped.
        m_parser->ApplyUpdates(*m_view, update->EntityUpdates);
        Store()->Update();
    }
    std::vector<String> Labels() const {
        std::vector<String> labels;
        for (const auto& each : Frames) labels.push_back(each.Frame->GetHeader("subscription"));
        return labels;
    }
    String PlayerId() const { return Accounts->Current->UserId; }

    /// Starts the session and lets the first player subscription make the world.
    void StartWithWorld() {
        // Leaves the player's answer in Frames, so a test that counts frames clears the list or
        // notes its size first.
        Start();
        Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
        StepFrames(2);
    }
    // Adds up all stacks of ore, so the result does not depend on how the inventory splits them.
    // It needs a player, hence a made or restored world.
    int64_t Ore() const {
        int64_t total = 0;
        for (const auto& stack : Service->FtuePlayer()->Inventory->Items) {
            if (stack->Template == "ore") total += stack->Count;
        }
        return total;
    }

    Ref<SavedAccount> Accounts = Make<SavedAccount>();
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<FTUEService> Service;
    Ref<FTUEWebsocketService> Socket;
    Ref<FTUESubscriptionsService> Subscriptions;
    std::vector<Received> Frames;

private:
    // One entry and one parser last for the whole test, across a stop and a new start.
    Ref<SubscriptionEntry> m_view = Make<SubscriptionEntry>();
    Ref<EntityUpdateParser> m_parser = Make<EntityUpdateParser>(Services->EntityManager());
};

/// A tutorial that is shown or not (any, while no event is named), and what the session asks of it.
class ShownTutorial final : public ITutorialService {
public:
    void Clear() override {}
    void PlayTutorial(const String&, bool) override {}
    void PlayTutorial(const Ref<TutorialDefinitionData>&) override {}
    void ShowPanels(const std::vector<String>&) override {}
    void EndTutorial() override { ++Ended; }
    bool ShowPinnedTask() const override { return true; }
    // Cancelling only records the name and leaves Showing alone, so a cancelled tutorial still
    // counts as shown until the test changes it.
    bool IsShowingTutorial(const String& tutorialEvent) const override { return tutorialEvent == Showing; }
    void CancelTutorial(const String& tutorialEvent) override { Cancelled.push_back(tutorialEvent); }
    void CancelTutorialWithName(const String&) override {}
    void SetTutorialGameObject(const Ref<Engine::SceneObject>&) override {}
    void SetTutorialGameObjectName(const String& name) override { ObjectName = name; }
    Ref<Engine::SceneObject> GetTutorialGameObject() override { return nullptr; }

    String Showing;
    String ObjectName;
    std::vector<String> Cancelled;
    int Ended = 0;
};

}  // namespace Brask::FirstSessionTesting
