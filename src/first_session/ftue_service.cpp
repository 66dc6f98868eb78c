/*
 * Stands in for the game server during the first session: it keeps one galaxy and one player in
 * memory, answers subscriptions with snapshots and sends later changes to its subscribers as
 * composed messages. StartFTUE restores a saved world if there is one and hooks Update to the
 * frame; with no saved player, the first SubscribeToPlayer creates one. Snapshots and player
 * requests such as CollectTask go through Dispatch, which runs them later and drops them if the
 * world has been replaced meanwhile. Changes made during a frame gather in the player and alliance
 * buffers, which Update flushes near its end. Navigation, recorded events and collected tasks set
 * CheckRequirements, and Update then looks at the player's jobs again.
 */
#include "first_session/ftue_service.h"

#include "components/definitions.h"
#include "components/definitions/faction.h"
#include "components/messages.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/engine_log.h"
#include "first_session/ftue_helpers.h"
#include "first_session/ftue_utils.h"
#include "first_session/script/ftue_train_unit_count_checker.h"
#include "first_session/script/ftue_trigger_helpers.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_template.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "foundation/time/server_time_util.h"
#include "screens/profile/game_mode_data_provider.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/ftue_requirements_helpers.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/galaxy_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {

namespace {

// Only a starting size in bytes: a FlatBufferBuilder grows by itself, so a larger snapshot costs a
// reallocation and does not fail.
constexpr size_t SNAPSHOT_CAPACITY = 1024;
/// The basic fighter of each faction, which an enemy fleet of the first session flies.
constexpr const char* DOMINION_FIGHTER = "ship_dominion_starfighter";
constexpr const char* INSURGENCY_FIGHTER = "ship_insurgent_starfighter";

}  // namespace

// The helpers receive the service while it is still being constructed. They keep weak references
// to it, so the strong references held here form no ownership cycle.
FTUEService::FTUEService(IServiceContext& services)
    : m_services(&services),
      m_dataProvidingService(services.GetProvider<IUIDataProvidingService>()),
      m_buildingHelpers(Make<FTUEBuildingHelpers>(services, *this)),
      m_fleetHelpers(Make<FTUEFleetHelpers>(services, *this)) {}

// The world is restored before the frame handler is added, so the first Update already sees it.
// The callback runs last and inside this call, when the saved player and galaxy, if there are any,
// are in place.
void FTUEService::StartFTUE(Action callback) {
    const Ref<IServiceContext> services = m_services.Lock();
    RestoreSavedWorld();
    const auto constants = services->GetProvider<ISharedConstantsService>();
    const auto cinematics = constants->CinematicsSettings();
    m_ftueCombatCinematicsConfig = cinematics ? cinematics->FtueCombatCinematicsConfig : String();
    m_shouldPlayVideo = false;
    // The HUD's Base button would leave any step that waits in a sector with no way back to it: it is off for the
    // whole first session, a new or a resumed one, but where a step of the script switches it on.
    HudElementControlModel::ForceBaseButtonDisabled = true;
    // The exchange yields the old value, so a second start adds no second handler, which would
    // advance the world twice a frame. StopFTUE resets the flag and removes the handler, so a
    // later start adds it again.
    if (!std::exchange(m_started, true)) {
        services->GetProvider<IApplicationManager>()->OnUpdate.Add(Bind(this, &FTUEService::Update));
    }
    if (callback) callback();
}

// Leaves one of three results: both galaxy and player, a galaxy alone, or neither. With a galaxy
// alone, CreatePlayer later puts its new player into that galaxy instead of making another.
void FTUEService::RestoreSavedWorld() {
    const Ref<IServiceContext> services = m_services.Lock();
    const auto accounts = services->GetProvider<IFTUEAccountService>();
    Ref<FTUEPlayerContent> player;
    Ref<FTUEGalaxyContent> galaxy;
    try {
        accounts->GetFTUEStateData(player, galaxy);
        // Published before its references are set up, so that whatever asks this host for Galaxy()
        // during that setup, or during the player's, finds the restored one.
        m_ftueGalaxy = galaxy;
        if (galaxy) galaxy->SetupUnsavedReferences(*services, *this);
        // The player's references point into the galaxy, so a player without one cannot be restored.
        if (player && !galaxy) throw FormatError("The saved first-session player has no galaxy");
        // The player stays in a local variable until its setup has succeeded. If the setup throws,
        // the half-restored player never reaches m_ftuePlayer, and the galaxy published above is
        // taken back in the handler.
        if (player) player->SetupUnsavedReferences(*services, *this);
    } catch (const std::exception& error) {
        // A damaged save would stop every launch here; the session starts afresh instead.
        EngineLog::Error("The saved first session could not be restored and starts afresh: " + DescribeError(error));
        m_ftueGalaxy = nullptr;
        // Work that the failed setup may already have queued through Dispatch refers to the
        // dropped galaxy; the new generation keeps it from running.
        m_worldGeneration++;
        return;
    }
    m_ftuePlayer = player;
    if (!player) return;
    // Nothing has happened yet that would ask for a check, so it is requested here. Update leaves
    // the flag set while the script is held, so the check is delayed and not lost.
    CheckRequirements = true;
    m_holdingResumedScript = true;
    SetNarrativeFor(player->Faction);
    player->BattleLength = services->GetProvider<ISharedConstantsService>()->FTUEBattleTickMS();
}

// "Insurgency" selects the Commonwealth narrative and any other faction the Dominion one. Without
// settings, the narrative chosen before stays.
void FTUEService::SetNarrativeFor(const String& faction) {
    const auto settings = m_services->GetProvider<ISharedConstantsService>()->FTUESettings();
    if (!settings) return;
    m_ftueCombatCinematicsNarrative =
        faction == "Insurgency" ? settings->CommonwealthCombatNarrative : settings->DominionCombatNarrative;
}

// Drops the world without saving it. SaveFTUEState must run earlier if the progress is to be kept,
// since it passes on the two references that are cleared here. The subscribers stay registered.
void FTUEService::StopFTUE() {
    if (std::exchange(m_started, false)) {
        if (const auto services = m_services.Lock()) {
            if (const auto application = services->TryGetServiceProvider<IApplicationManager>())
                application->OnUpdate.Remove(Bind(this, &FTUEService::Update));
        }
    }
    // A count checker of this session must not lock the live game's training screen, nor its Base button the HUD's.
    FTUETrainUnitCountChecker::StopAll();
    HudElementControlModel::ForceBaseButtonDisabled = false;
    m_tutorialTargetSlot.reset();
    m_holdingResumedScript = false;
    // Work still waiting in the main-thread queue compares its generation with this one and is
    // skipped, so it never meets the null world left below.
    m_worldGeneration++;
    m_ftueGalaxy = nullptr;
    m_ftuePlayer = nullptr;
    m_updateMessageBytes.clear();
    m_updateMessageTypes.clear();
    m_updateAllianceMessageBytes.clear();
    m_updateAllianceMessageTypes.clear();
}

void FTUEService::Subscribe(const Ref<IFTUESubscriber>& subscriber) {
    m_subscribers.push_back(subscriber);
}

// Removes one entry at a time: a subscriber registered twice receives each message twice and needs
// two calls to leave. An unknown subscriber is ignored.
void FTUEService::Unsubscribe(const Ref<IFTUESubscriber>& subscriber) {
    if (const auto found = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
        found != m_subscribers.end()) {
        m_subscribers.erase(found);
    }
}

// The galaxy has to exist first, because the player is created against this host and its
// references point into the galaxy. A galaxy restored without a player is kept. Throws if there is
// already a player, which must not be replaced under queued work.
void FTUEService::CreatePlayer(const String& playerId, const String& faction) {
    if (m_ftuePlayer) throw InvalidOperationError("Attempting to create player for FTUE when player already exists");
    const Ref<IServiceContext> services = m_services.Lock();
    if (!m_ftueGalaxy) {
        auto galaxy = Make<FTUEGalaxyContent>();
        galaxy->CreateNew(*services, *this, faction);
        m_ftueGalaxy = galaxy;
        galaxy->SetupUnsavedReferences(*services, *this);
    }
    SetNarrativeFor(faction);
    // The first task starts while the player is made; its triggers are handed the player directly.
    m_ftuePlayer = FTUEPlayerContent::CreateNew(*services, playerId, faction, *this);
    m_ftuePlayer->SetupUnsavedReferences(*services, *this);
}

// Advances the buildings, then the jobs, then the galaxy, and sends only afterwards, so the player
// messages that these steps add in one frame leave together in one stream.
void FTUEService::Update() {
    const Ref<IServiceContext> services = m_services.Lock();
    if (!services) return;
    // Holds the service alive to the end of the frame, even if a step or a subscriber releases the
    // last other reference to it.
    const Ref<FTUEService> self(this);
    if (const auto player = m_ftuePlayer) {
        // Iterates over a copy, because a building's update gets the whole host and a change to
        // the player's list during the loop would invalidate the iterators.
        for (const auto& building : std::vector(player->Buildings))
            building->Update(*services, *this, m_updateMessageBytes, m_updateMessageTypes);
        if (CheckRequirements && !HoldsResumedScript(*services)) {
            // Cleared before the jobs are looked at, not after. If a job's progress asks for
            // another check, the flag is set again and the next frame honours it; clearing it
            // afterwards would swallow that request.
            CheckRequirements = false;
            player->UpdateJobProgress(*services, *this, m_updateMessageBytes, m_updateMessageTypes);
            player->CheckBuildingSlots(*services, m_updateMessageBytes, m_updateMessageTypes);
        }
    }
    if (const auto galaxy = m_ftueGalaxy) galaxy->Update(*services, *this, m_updateMessageBytes, m_updateMessageTypes);
    // Reads the member again and not the local copy above, since a step of this frame may have
    // dropped the player.
    if (m_ftuePlayer) {
        Flush(m_updateMessageBytes, m_updateMessageTypes, m_ftuePlayer->Id);
        Flush(m_updateAllianceMessageBytes, m_updateAllianceMessageTypes, m_ftuePlayer->Alliance);
    } else {
        // Nobody can receive them: no player subscription has been answered yet.
        m_updateMessageBytes.clear();
        m_updateMessageTypes.clear();
    }
    // Retries an end that a loading screen held back. The queued flag stays set, and once the end
    // has gone through, EndFTUE returns at once.
    if (m_ftueEndQueued) EndFTUE();
}

bool FTUEService::HoldsResumedScript(IServiceContext& services) {
    // The saved step's wait has mostly run out by the time the game starts again, so the steps after it would act at
    // once, while the game still loads: a move of the view then never arrives, and its step never plays.
    if (!m_holdingResumedScript) return false;
    // With no transition service there is no loading screen to wait for, so the hold ends. It ends
    // for good: a loading screen that appears later does not hold the script again.
    const auto transitions = services.TryGetServiceProvider<ITransitionCoordinatorService>();
    if (transitions && transitions->IsAnyLoadingScreenActive()) return true;
    m_holdingResumedScript = false;
    return false;
}

// The two lists are turned into one stream and emptied before anything is sent. A subscriber that
// causes new messages in response therefore writes into empty lists, and those messages wait for
// the next flush instead of being cleared with the old ones.
void FTUEService::Flush(MessageBuffers& bytes, MessageTypeList& types, const String& destination) {
    if (bytes.empty()) return;
    const Bytes stream = FBWriter::ToBytes(bytes, types);
    bytes.clear();
    types.clear();
    ComposeAndSend(stream, destination);
}

// Entry i of the type list describes entry i of the byte list, so the two must grow and be cleared
// together. Nothing is sent here: the message waits for Update, which discards it if there is
// still no player.
void FTUEService::AddPlayerMessage(FinishedBuffer message, MessageTypes type) {
    m_updateMessageBytes.push_back(std::move(message));
    m_updateMessageTypes.push_back(type);
}

void FTUEService::AddAllianceMessage(FinishedBuffer message, MessageTypes type) {
    m_updateAllianceMessageBytes.push_back(std::move(message));
    m_updateAllianceMessageTypes.push_back(type);
}

void FTUEService::ComposeAndSend(const Bytes& stream, const String& destination) {
    // One reading of the clock fills the three time arguments, so they cannot differ within a
    // message.
    const int64_t now = CurrentTime();
    SendToSubscribers(FTUEUtils::ComposeStompMessage(stream, destination, now, now, now));
}

void FTUEService::SendToSubscribers(const Bytes& bytes) {
    // Works on a copy, so a subscriber may subscribe or unsubscribe while it handles the message.
    // One removed during the loop still gets this message, and one added gets only later ones.
    const auto subscribers = m_subscribers;
    for (const auto& subscriber : subscribers) subscriber->OnFTUEMessageReceived(bytes);
}

// The generation is captured when the work is queued and compared when it runs. Work queued at
// generation 3 runs while the generation is still 3; if StopFTUE has made it 4 in between, it is
// silently skipped.
void FTUEService::Dispatch(Action action) {
    MainThreadDispatcher::QueueOnMainThread(
        [self = WeakRef<FTUEService>(this), generation = m_worldGeneration, action = std::move(action)] {
            const auto service = self.Lock();
            if (service && service->m_worldGeneration == generation) action();
        });
}

// The table is built when the dispatch runs, not when the subscription is made, so it shows the
// world as it is at that moment. A builder returns a null offset when its part of the world is
// missing, and then no message goes out at all.
template <class Build>
void FTUEService::AnswerLater(MessageTypes type, String destination, Build build) {
    // Callers pass builders that capture a bare `this`. The strong reference held beside them
    // keeps the service alive until the work has run.
    Dispatch([this, self = Ref(this), type, destination = std::move(destination), build = std::move(build)] {
        flatbuffers::FlatBufferBuilder fbb(SNAPSHOT_CAPACITY);
        const auto root = build(fbb);
        if (root.IsNull()) return;  // nothing to answer with
        fbb.Finish(root);
        const FinishedBuffer table = fbb.Release();
        ComposeAndSend(FBWriter::ToBytes(table, type), destination);
    });
}

// Sends a message with an empty body, so the subscription does get an answer, unlike a null table
// in AnswerLater, which sends nothing.
void FTUEService::EmptySubscription(const String& subscriptionId) {
    Dispatch([this, self = Ref(this), subscriptionId] { ComposeAndSend({}, subscriptionId); });
}

void FTUEService::SubscribeToGalaxy() {
    AnswerLater(MessageTypes::GalaxyOnSubscribe, FTUEGalaxyContent::GALAXY_SUBSCRIPTION,
                [this](flatbuffers::FlatBufferBuilder& fbb) {
                    if (!m_ftueGalaxy) return flatbuffers::Offset<Generated::FlatBufferData::GalaxyOnSubscribe>();
                    return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *m_ftueGalaxy);
                });
}

// Creates the player at once but answers on a later dispatch, so the snapshot already includes
// what the creation did. When a player exists, the id serves only as the destination. Throws when
// a player is needed and no account can give its faction.
void FTUEService::SubscribeToPlayer(const String& playerId) {
    if (!m_ftuePlayer) {
        const auto account = m_services->GetProvider<IFTUEAccountService>()->GetCurrentFTUEAccount();
        if (!account) throw InvalidOperationError("The first session has no current account to create a player for");
        CreatePlayer(playerId, account->Faction);
    }
    AnswerLater(MessageTypes::PlayerOnSubscribe, playerId, [this](flatbuffers::FlatBufferBuilder& fbb) {
        if (!m_ftuePlayer) return flatbuffers::Offset<Generated::FlatBufferData::PlayerOnSubscribe>();
        return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, *m_ftuePlayer);
    });
}

// The answer is addressed to the alliance id and not to the subscription id, just as Update
// addresses the alliance buffer to the player's alliance.
void FTUEService::SubscribeToAlliance(const String&, const String& allianceId) {
    AnswerLater(MessageTypes::AllianceOnSubscribe, allianceId, [this](flatbuffers::FlatBufferBuilder& fbb) {
        if (!m_ftueGalaxy || !m_ftuePlayer)
            return flatbuffers::Offset<Generated::FlatBufferData::AllianceOnSubscribe>();
        return AllianceFBBuilder::BuildAllianceOnSubscribe(fbb, *m_ftueGalaxy, *m_ftuePlayer);
    });
    // The alliance's snapshot names the ally's fleets but carries none of their ships, which the first session sends
    // when it makes a fleet. A world restored from its save has sent none yet, so the rallies would count the ally's
    // fleets empty: their ships follow the snapshot.
    Dispatch([this, self = Ref(this)] {
        if (!m_ftueGalaxy || !m_ftueGalaxy->RallyOwner) return;
        for (const auto& fleet : m_ftueGalaxy->RallyOwner->ActiveFleets) {
            if (fleet) fleet->SendUnitsMessage();
        }
    });
}

void FTUEService::SubscribeToSector(const String& subscriptionId, const String& sectorId) {
    m_subscribedSectors.Add(subscriptionId);
    // The subscription id is the destination, while the sector id only picks what is sent. The
    // lookup waits for the dispatch, so the id is captured by value; an unknown sector gets no
    // answer.
    AnswerLater(MessageTypes::SectorOnSubscribe, subscriptionId, [this, sectorId](flatbuffers::FlatBufferBuilder& fbb) {
        const auto sector = m_ftueGalaxy ? m_ftueGalaxy->GetSector(sectorId) : nullptr;
        if (!sector) return flatbuffers::Offset<Generated::FlatBufferData::SectorOnSubscribe>();
        return SectorFBBuilder::BuildSectorOnSubscribe(fbb, *sector);
    });
}

void FTUEService::UnsubscribeToSector(const String& subscriptionId) {
    m_subscribedSectors.Remove(subscriptionId);
}

void FTUEService::SubscribeToSpaceNode(const String& subscriptionId, const String& spaceNodeId) {
    m_subscribedSpaceNodes.Add(subscriptionId);
    AnswerLater(MessageTypes::SpaceNodeActivities, subscriptionId,
                [this, spaceNodeId](flatbuffers::FlatBufferBuilder& fbb) {
                    const auto node = m_ftueGalaxy ? m_ftueGalaxy->GetSpaceNode(spaceNodeId) : nullptr;
                    if (!node) return flatbuffers::Offset<Generated::FlatBufferData::SpaceNodeActivities>();
                    // Stamped with the time at which the table is built, which is later than the
                    // time of the subscription.
                    return SpaceNodeFBBuilder::BuildSpaceNodeActivities(fbb, *node, CurrentTime());
                });
}

void FTUEService::UnsubscribeToSpaceNode(const String& subscriptionId) {
    m_subscribedSpaceNodes.Remove(subscriptionId);
}

// Collects the messages in lists of its own and sends them within the same dispatch, without
// waiting for the frame's flush. The jobs react in a following Update, through CheckRequirements.
void FTUEService::RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) {
    Dispatch([this, self = Ref(this), eventId, subKey, count] {
        if (!m_ftuePlayer) return;
        MessageBuffers bytes;
        MessageTypeList types;
        m_ftuePlayer->RecordPlayerEvent(eventId, subKey, count, bytes, types);
        CheckRequirements = true;
        ComposeAndSend(FBWriter::ToBytes(bytes, types), m_ftuePlayer->Id);
    });
}

void FTUEService::CollectTask(const String& taskTemplate) {
    Dispatch([this, self = Ref(this), taskTemplate] {
        if (!m_ftuePlayer) return;
        const auto& waiting = m_ftuePlayer->WaitingTasks;
        const auto task = std::find_if(waiting.begin(), waiting.end(),
                                       [&](const auto& each) { return each->Template == taskTemplate; });
        // The task is looked up when the work runs, so one that has left the waiting list since
        // the request was made is ignored.
        if (task == waiting.end()) return;
        MessageBuffers bytes;
        MessageTypeList types;
        // Takes its own reference to the task, because collecting it may change WaitingTasks and
        // leave the iterator dangling.
        const auto collected = *task;
        m_ftuePlayer->CollectTask(*m_services.Lock(), collected, bytes, types);
        CheckRequirements = true;
        ComposeAndSend(FBWriter::ToBytes(bytes, types), m_ftuePlayer->Id);
    });
}

// Answers inside the call, and only for the ally who owns the rallies. For any other id the
// callback is never run, so a caller must not wait for it.
void FTUEService::RequestPlayerSummary(const String& playerId, PlayerSummaryCallback callback) {
    const auto owner = m_ftueGalaxy ? m_ftueGalaxy->RallyOwner : nullptr;
    if (!owner || owner->Id != playerId) return;
    auto summary = Make<PlayerSummaryContentsData>();
    summary->DisplayName = owner->DisplayName;
    summary->Avatar = owner->Avatar;
    summary->Alliance = owner->Alliance;
    summary->Faction = owner->Faction;
    summary->AllianceId = owner->Alliance;
    // The two home templates keep their defaults when the ally has no home node, and the sector's
    // alone does when the node has no sector.
    if (const auto home = owner->HomeSpaceNode) {
        summary->HomeSpaceNodeTemplate = home->Template;
        if (const auto sector = home->Sector()) summary->HomeSectorTemplate = sector->Template;
    }
    if (callback) callback(playerId, summary);
}

void FTUEService::OnEnterStatelyState(const String& stateName) {
    CurrentState = stateName;
    // A unit selected for training does not outlast the state it was selected in, so a job cannot
    // be met by a selection left from an earlier screen.
    SelectedUnitForTraining = String();
    CheckRequirements = true;
}

void FTUEService::OnEnterSectorView(const String& sectorId) {
    CurrentSector = sectorId;
    CheckRequirements = true;
}

void FTUEService::OnLeaveSectorView() {
    CurrentSector = String();
    CheckRequirements = true;
}

void FTUEService::OnTrainUnitSelected(const String& unit) {
    SelectedUnitForTraining = unit;
    CheckRequirements = true;
}

int64_t FTUEService::CurrentTime() const {
    return ServerTimeUtil::Instance().ServerTimeMillis();
}

bool FTUEService::AllowFreeFleetRush() const {
    return m_ftuePlayer && m_ftuePlayer->FreeFleetRushEnabled;
}

bool FTUEService::IsSectorOverviewEnabled() const {
    return m_ftuePlayer && m_ftuePlayer->SectorOverviewEnabled;
}

bool FTUEService::ShouldShowPinnedTask() const {
    return m_ftuePlayer && m_ftuePlayer->ShowPinnedTask;
}

// Falls back to the world's own rating when the services, the templates or the constants are not
// available, so a strength worked out then may differ from the one on the screens.
double FTUEService::UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const {
    const auto services = m_services.Lock();
    if (!services) return IFTUEWorldHost::UnitStrength(stack, strength);
    const auto& templates = services->EntityManager()->EntityTemplateProvider();
    const auto constants = services->TryGetServiceProvider<ISharedConstantsService>();
    if (!templates || !constants) return IFTUEWorldHost::UnitStrength(stack, strength);
    return stack.RateAsTheScreensDo(*templates, constants->GetFleetStrengthScalar(), strength);
}

std::optional<int32_t> FTUEService::TutorialTargetSlotId() const {
    if (!m_tutorialTargetSlot) return std::nullopt;
    // Only while the tutorial still points at the slot's object.
    const auto services = m_services.Lock();
    const auto tutorials = services ? services->TryGetServiceProvider<ITutorialService>() : nullptr;
    const auto object = m_tutorialTargetSlotObject.Lock();
    // The stored slot is not cleared on a mismatch: if the tutorial points at the same object
    // again, the slot is reported again.
    if (!tutorials || !object || tutorials->GetTutorialGameObject() != object) return std::nullopt;
    return m_tutorialTargetSlot;
}

// The slot and its object must be set as a pair, since the slot is reported only while the object
// matches. The object is held weakly, so the slot also stops being reported once the object is
// gone.
void FTUEService::SetTutorialTargetSlot(std::optional<int32_t> slotId, const Ref<Engine::SceneObject>& slotObject) {
    m_tutorialTargetSlot = slotId;
    m_tutorialTargetSlotObject = slotObject;
}

void FTUEService::CompleteMining() {
    if (!m_ftuePlayer) return;
    const auto miners = m_ftuePlayer->GetMiningFleets();
    if (miners.empty()) return;
    const int64_t now = CurrentTime();
    for (const auto& fleet : miners) {
        if (fleet->Mining) fleet->Mining->Fill(now);
    }
}

bool FTUEService::HasGoto(const OfflineFtueCustomObjectiveData& objective) const {
    const auto services = m_services.Lock();
    return services && FTUERequirementsHelpers::HasGoto(*services, objective);
}

String FTUEService::CreateGotoLink(const OfflineFtueCustomObjectiveData& objective) const {
    const auto services = m_services.Lock();
    return services ? FTUERequirementsHelpers::CreateGotoLink(*services, objective) : String();
}

void FTUEService::ToggleFreeFleetRush() {
    if (m_ftuePlayer) m_ftuePlayer->FreeFleetRushEnabled = !m_ftuePlayer->FreeFleetRushEnabled;
}

void FTUEService::ToggleShowPinnedTask() {
    if (!m_ftuePlayer) return;
    m_ftuePlayer->ShowPinnedTask = !m_ftuePlayer->ShowPinnedTask;
    // Refreshed after the flag has flipped, so that a call to ShouldShowPinnedTask during the
    // refresh gets the new value.
    if (const auto pinnedTask = m_dataProvidingService->GetDataProvider<IPinnedTaskDataProvider>())
        pinnedTask->RefreshVisibility();
}

namespace {

/// The nodes of the player's home sector, in order, that are neither mining nor planets.
std::vector<Ref<FTUESpaceNodeContent>> OpenHomeNodes(const FTUEPlayerContent* player) {
    std::vector<Ref<FTUESpaceNodeContent>> nodes;
    const auto home = player ? player->HomeSpaceNode : nullptr;
    const auto sector = home ? home->Sector() : nullptr;
    // A missing player, home node or sector gives an empty list, which the callers take as nothing
    // to do.
    if (!sector) return nodes;
    for (const auto& node : sector->SpaceNodes) {
        if (!node->MiningActive() && !node->IsPlanet) nodes.push_back(node);
    }
    // The list is built anew on each call, so positions shift: when the first open node starts
    // mining, the second one moves to index 0.
    return nodes;
}

}  // namespace

// Does nothing if the player has a fleet or lacks a commander. The first commander leads the
// fleet, which appears only on the next dispatch, because CreateFleet queues its work.
void FTUEService::SpawnPlayerFleet(const String& fleet) {
    if (!m_ftuePlayer || !m_ftuePlayer->ActiveFleets.empty() || m_ftuePlayer->Commanders.empty()) return;
    Map<String, int64_t> units;
    if (const auto definition = TemplatesOf(*m_services.Lock()).FindData<FleetDefinitionData>(fleet)) {
        for (const auto& unit : definition->Units) units.Set(unit->Item, unit->Amount);
    }
    m_fleetHelpers->CreateFleet(EntityId(m_ftuePlayer->HomeSpaceNodeId), EntityId(m_ftuePlayer->Commanders.front()->Id),
                                units, false);
}

void FTUEService::SpawnPriorityTarget() {
    const auto nodes = OpenHomeNodes(m_ftuePlayer.Get());
    if (nodes.empty()) return;
    nodes.front()->CreatePriorityTargetFleet(TemplatesOf(*m_services.Lock()));
}

void FTUEService::SpawnEnemyFleet() {
    const auto nodes = OpenHomeNodes(m_ftuePlayer.Get());
    // Uses the second open node, because SpawnPriorityTarget takes the first: with open nodes A, B
    // and C the target goes to A and the enemy to B. Two nodes also prove that there is a player,
    // which the next line relies on.
    if (nodes.size() < 2) return;
    const String opposing = Faction::GetOpposingFaction(m_ftuePlayer->Faction.View());
    Map<String, int64_t> units;
    // The enemy is a single ship: ship_insurgent_starfighter when the opposing faction is
    // "Insurgency", otherwise ship_dominion_starfighter.
    units.Set(opposing == "Insurgency" ? INSURGENCY_FIGHTER : DOMINION_FIGHTER, 1);
    nodes[1]->CreateNPCFleet(opposing, TemplatesOf(*m_services.Lock()), units);
}

// Player and galaxy are saved together, because a restore rejects a player that comes without a
// galaxy.
void FTUEService::SaveFTUEState() {
    m_services->GetProvider<IFTUEAccountService>()->SaveFTUEStateToDisk(m_ftuePlayer, m_ftueGalaxy);
}

// Passes on the player it is given and does not read m_ftuePlayer, which is still null when the
// first task's triggers run inside CreatePlayer.
void FTUEService::ResolveTriggers(IServiceContext& services, const std::vector<Ref<TaskFtueTriggerData>>& triggers,
                                  const Ref<FTUEPlayerContent>& player) {
    FTUETriggerHelpers::ResolveTriggers(services, *this, triggers, player);
}

void FTUEService::EndFTUE() {
    if (m_ftueEnded) return;
    const Ref<IServiceContext> services = m_services.Lock();
    const auto transitions = services->TryGetServiceProvider<ITransitionCoordinatorService>();
    // A missing transition service counts as not ready here, the opposite of HoldsResumedScript,
    // so the end stays queued until the service exists and shows no loading screen.
    if (!transitions || transitions->IsAnyLoadingScreenActive()) {
        m_ftueEndQueued = true;
        return;
    }
    if (const auto tutorials = services->TryGetServiceProvider<ITutorialService>()) {
        if (tutorials->IsShowingTutorial()) tutorials->EndTutorial();
    }
    HudElementControlModel::ForceBaseButtonDisabled = false;
    services->GetProvider<INavigationService>()->HandleNavigationRequest("end_ftue");
    // From here on EndFTUE does nothing, which keeps the retry in Update from sending the
    // navigation request again each frame.
    m_ftueEnded = true;
}

}  // namespace Brask
