#pragma once

#include <functional>

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "core/string.h"

namespace Brask {

class FTUEBuildingHelpers;
class FTUEFleetHelpers;

/// Receives the frames of the offline first session as if they came from the server's socket.
class IFTUESubscriber : public virtual Object {
public:
    /// One update stream, in the server's framing.
    virtual void OnFTUEMessageReceived(const Bytes& bytes) = 0;
    virtual void OnFTUETextMessageReceived(const String& text) = 0;
};

/// The local emulation of the game server that a new player's first session runs against. It owns the local world,
/// advances it once a frame and delivers what it produces to its subscribers, so that the rest of the client cannot
/// tell it from the live server. Registered by `FTUEController` for the length of one game state; main thread only.
class IFTUEService : public virtual Object {
public:
    using PlayerSummaryCallback = std::function<void(const String& playerId, const Ref<PlayerSummaryContentsData>&)>;

    /// Restores a saved world, if there is one, and starts the per-frame update; calls back before it returns.
    virtual void StartFTUE(Action callback) = 0;
    /// Ends the per-frame update and drops the world; the saved state stays.
    virtual void StopFTUE() = 0;
    virtual void Subscribe(const Ref<IFTUESubscriber>& subscriber) = 0;
    virtual void Unsubscribe(const Ref<IFTUESubscriber>& subscriber) = 0;
    /// Throws when a player exists already.
    virtual void CreatePlayer(const String& playerId, const String& faction) = 0;

    // The subscriptions of the view service. Each answers on the main-thread dispatcher, not inside the call.
    virtual void EmptySubscription(const String& subscriptionId) = 0;
    virtual void SubscribeToGalaxy() = 0;
    virtual void SubscribeToPlayer(const String& playerId) = 0;
    virtual void SubscribeToAlliance(const String& subscriptionId, const String& allianceId) = 0;
    virtual void SubscribeToSector(const String& subscriptionId, const String& sectorId) = 0;
    virtual void UnsubscribeToSector(const String& subscriptionId) = 0;
    virtual void SubscribeToSpaceNode(const String& subscriptionId, const String& spaceNodeId) = 0;
    virtual void UnsubscribeToSpaceNode(const String& subscriptionId) = 0;

    // The few requests that need the local world.
    virtual void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) = 0;
    virtual void CollectTask(const String& taskTemplate) = 0;
    /// Only the rally owner of the local galaxy has a summary; for anyone else the callback is never called.
    virtual void RequestPlayerSummary(const String& playerId, PlayerSummaryCallback callback) = 0;

    // What the script's objectives test.
    virtual void OnEnterStatelyState(const String& stateName) = 0;
    virtual void OnEnterSectorView(const String& sectorId) = 0;
    virtual void OnLeaveSectorView() = 0;
    virtual void OnTrainUnitSelected(const String& unit) = 0;

    /// The first session's clock in epoch milliseconds: the server clock.
    virtual int64_t CurrentTime() const = 0;
    virtual Ref<FTUEBuildingHelpers> BuildingHelpers() const = 0;
    virtual Ref<FTUEFleetHelpers> FleetHelpers() const = 0;

    // The flags that screens consult while the first session runs.
    virtual bool AllowFreeFleetRush() const = 0;
    virtual bool IsSectorOverviewEnabled() const = 0;
    virtual bool ShouldShowPinnedTask() const = 0;
    virtual bool ShouldShowVideo() const = 0;
    virtual String GetFTUECombatCinematicsConfig() const = 0;
    virtual String GetFTUECombatCinematicsNarrative() const = 0;

    // The task screens' go-to for an objective of the first session's own kind, which names no link of its own.
    virtual bool HasGoto(const OfflineFtueCustomObjectiveData& objective) const = 0;
    /// The link, or empty when the objective has nowhere to go.
    virtual String CreateGotoLink(const OfflineFtueCustomObjectiveData& objective) const = 0;
};

}  // namespace Brask
