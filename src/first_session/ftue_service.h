#pragma once

#include "contracts/first_session/i_ftue_service.h"
#include "core/containers.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
namespace Engine {
class SceneObject;
}
class IUIDataProvidingService;

/// The first session's stand-in for the game server: it hosts the local world, advances it once a frame and sends
/// what it writes to its subscribers as the server's socket would. Registered under `IFTUEService` by
/// `FTUEController` for one game state. Main thread only.
class FTUEService final : public IFTUEService, public IFTUEWorldHost, public IFTUEScript {
public:
    explicit FTUEService(IServiceContext& services);

    void StartFTUE(Action callback) override;
    void StopFTUE() override;
    void Subscribe(const Ref<IFTUESubscriber>& subscriber) override;
    void Unsubscribe(const Ref<IFTUESubscriber>& subscriber) override;
    void CreatePlayer(const String& playerId, const String& faction) override;

    void EmptySubscription(const String& subscriptionId) override;
    void SubscribeToGalaxy() override;
    void SubscribeToPlayer(const String& playerId) override;
    void SubscribeToAlliance(const String& subscriptionId, const String& allianceId) override;
    void SubscribeToSector(const String& subscriptionId, const String& sectorId) override;
    void UnsubscribeToSector(const String& subscriptionId) override;
    void SubscribeToSpaceNode(const String& subscriptionId, const String& spaceNodeId) override;
    void UnsubscribeToSpaceNode(const String& subscriptionId) override;

    void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) override;
    void CollectTask(const String& taskTemplate) override;
    void RequestPlayerSummary(const String& playerId, PlayerSummaryCallback callback) override;

    void OnEnterStatelyState(const String& stateName) override;
    void OnEnterSectorView(const String& sectorId) override;
    void OnLeaveSectorView() override;
    void OnTrainUnitSelected(const String& unit) override;

    int64_t CurrentTime() const override;
    Ref<FTUEBuildingHelpers> BuildingHelpers() const override { return m_buildingHelpers; }
    Ref<FTUEFleetHelpers> FleetHelpers() const override { return m_fleetHelpers; }

    bool AllowFreeFleetRush() const override;
    bool IsSectorOverviewEnabled() const override;
    bool ShouldShowPinnedTask() const override;
    bool ShouldShowVideo() const override { return m_shouldPlayVideo; }
    String GetFTUECombatCinematicsConfig() const override { return m_ftueCombatCinematicsConfig; }
    String GetFTUECombatCinematicsNarrative() const override { return m_ftueCombatCinematicsNarrative; }
    bool HasGoto(const OfflineFtueCustomObjectiveData& objective) const override;
    String CreateGotoLink(const OfflineFtueCustomObjectiveData& objective) const override;

    // The world's host.
    Ref<FTUEPlayerContent> FtuePlayer() const override { return m_ftuePlayer; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return m_ftueGalaxy; }
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override;
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override;
    void ComposeAndSend(const Bytes& stream, const String& destination) override;
    void Dispatch(Action action) override;
    void SetCheckRequirements() override { CheckRequirements = true; }
    std::optional<int32_t> TutorialTargetSlotId() const override;
    /// As the screens rate the units, so that a fleet of the first session shows one strength, as the one it is made
    /// up as does, wherever it is shown.
    double UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const override;
    /// The slot that the script pointed the tutorial at, and its scene object.
    void SetTutorialTargetSlot(std::optional<int32_t> slotId, const Ref<Engine::SceneObject>& slotObject);

    /// Hands one composed frame to every subscriber, in the order they subscribed.
    void SendToSubscribers(const Bytes& bytes);

    // What the script reads and does.
    Ref<FTUEGalaxyContent> GetFTUEGalaxy() const { return m_ftueGalaxy; }
    Ref<FTUEGalaxyContent> FtueGalaxy() const { return m_ftueGalaxy; }
    void CompleteMining();
    void ToggleFreeFleetRush();
    void ToggleShowPinnedTask();
    void ToggleShowVideo() { m_shouldPlayVideo = !m_shouldPlayVideo; }
    /// A fleet of the named fleet definition at home, unless the player has one already.
    void SpawnPlayerFleet(const String& fleet);
    void SpawnPriorityTarget();
    void SpawnEnemyFleet();
    void SetFTUECombatCinematicsConfig(String config) { m_ftueCombatCinematicsConfig = std::move(config); }
    void SetFTUECombatCinematicsNarrative(String narrative) { m_ftueCombatCinematicsNarrative = std::move(narrative); }
    void SaveFTUEState();
    /// Sends "end_ftue" once no loading screen shows; until then it tries again every frame.
    void EndFTUE() override;

    // The script that the world's rules play against this service.
    Ref<IFTUEScript> Script() override { return Ref<IFTUEScript>(this); }
    Navigation CurrentNavigation() const override { return {CurrentState, CurrentSector, SelectedUnitForTraining}; }
    void ResolveTriggers(IServiceContext& services, const std::vector<Ref<TaskFtueTriggerData>>& triggers,
                         const Ref<FTUEPlayerContent>& player) override;
    bool IsStarted() const { return m_started; }
    bool HasEnded() const { return m_ftueEnded; }

    String CurrentState;
    String CurrentSector;
    String SelectedUnitForTraining;
    bool CheckRequirements = false;

private:
    void Update();
    void RestoreSavedWorld();
    /// Whether the jobs of a world restored from its save still wait for the game to show its first screen.
    bool HoldsResumedScript(IServiceContext& services);
    void SetNarrativeFor(const String& faction);
    /// Builds one table in a builder of its own and delivers it as a one-record stream, on the next dispatch.
    template <class Build>
    void AnswerLater(MessageTypes type, String destination, Build build);
    void Flush(MessageBuffers& bytes, MessageTypeList& types, const String& destination);

    std::vector<Ref<IFTUESubscriber>> m_subscribers;
    Ref<FTUEGalaxyContent> m_ftueGalaxy;
    Ref<FTUEPlayerContent> m_ftuePlayer;
    Set<String> m_subscribedSectors;
    Set<String> m_subscribedSpaceNodes;
    WeakRef<IServiceContext> m_services;
    Ref<IUIDataProvidingService> m_dataProvidingService;
    String m_ftueCombatCinematicsConfig;
    String m_ftueCombatCinematicsNarrative;
    Ref<FTUEBuildingHelpers> m_buildingHelpers;
    Ref<FTUEFleetHelpers> m_fleetHelpers;
    bool m_ftueEnded = false;
    bool m_ftueEndQueued = false;
    bool m_shouldPlayVideo = false;
    bool m_started = false;
    /// Set while a restored world's script has not yet moved: what its next steps do (a move of the view, a screen
    /// opened) must find the game loaded, not the loading screen.
    bool m_holdingResumedScript = false;
    /// Grows whenever the world is dropped, so that work queued for an older world does not run.
    int m_worldGeneration = 0;
    std::optional<int32_t> m_tutorialTargetSlot;
    WeakRef<Engine::SceneObject> m_tutorialTargetSlotObject;
    MessageBuffers m_updateMessageBytes;
    MessageTypeList m_updateMessageTypes;
    MessageBuffers m_updateAllianceMessageBytes;
    MessageTypeList m_updateAllianceMessageTypes;
};

}  // namespace Brask
