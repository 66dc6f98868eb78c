#pragma once

#include <functional>

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/entity_id.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {

class FTUECommander;
class FTUEFleet;
class FTUEService;
class FTUESpaceNodeContent;
class IServiceContext;

/// The player's fleet orders, carried out on the local world. Each order runs on the main-thread dispatcher's next
/// run, never inside the call, and the client learns its outcome from the messages that the world then sends.
class FTUEFleetHelpers final : public Object {
public:
    using RallyJoinCallback = std::function<void(const Ref<RallyJoinResultData>&)>;

    FTUEFleetHelpers(IServiceContext& services, FTUEService& ftueService);

    /// An unknown commander or destination does nothing.
    void CreateFleet(const EntityId& destNode, const EntityId& commanderId, const Map<String, int64_t>& units,
                     bool autoReturn);
    void SendFleet(const EntityId& destNode, const EntityId& fleetId);
    /// Calls back after the recall has been applied.
    void RecallFleet(const EntityId& fleetId, Action callback);
    void RushFleet(const EntityId& fleetId);
    void RushFleetByConsumable(const String& fleetId, const Ref<UseConsumableRequestData>& request);
    void JoinRally(const String& fleetId, const String& rallyId, RallyJoinCallback callback = {});
    void JoinRallyWithNewFleet(const Ref<FleetCreateParamsData>& fleetCreateParams, const String& rallyId,
                               RallyJoinCallback callback = {});

    static void SendFleetDetailsMessages(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types);
    static void SendFleetSummaryMessage(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types);
    static void SendFleetCargoMessage(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types);
    static void SendFleetUnitStackMessage(const FTUEFleet& fleet, MessageBuffers& bytes, MessageTypeList& types);
    static void SendCommanderUpdateMessage(const FTUECommander& commander, MessageBuffers& bytes,
                                           MessageTypeList& types);
    /// At once; null when no sector holds that node.
    Ref<FTUESpaceNodeContent> GetSpaceNodeWithId(const String& nodeId) const;

private:
    /// Runs `work` on the next dispatch, while the service and its world still exist.
    void Queue(std::function<void(FTUEService&, IServiceContext&)> work);
    Ref<FTUEFleet> RequireFleet(FTUEService& ftue, const String& fleetId) const;
    Ref<FTUEFleet> NewFleet(FTUEService& ftue, IServiceContext& services, const FTUECommander& commander,
                            const Map<String, int64_t>& units, bool autoReturn);
    static void Rush(IServiceContext& services, FTUEFleet& fleet);
    void Deliver(FTUEService& ftue, MessageBuffers& bytes, MessageTypeList& types);

    WeakRef<FTUEService> m_ftueService;
    WeakRef<IServiceContext> m_services;
};

/// The player's building orders on the local base, run like the fleet orders.
class FTUEBuildingHelpers final : public Object {
public:
    FTUEBuildingHelpers(IServiceContext& services, FTUEService& ftueService);

    void CreateBuilding(const String& building, int32_t slotId);
    void RushUpgradeBuilding(const String& buildingId);
    /// `instantPurchase` is not used: the first session trains on its own clock.
    void TrainUnit(const String& buildingId, const String& unit, int32_t count, bool instantPurchase);
    void RushShipConstructionByConsumable(const String& buildingId, const Ref<UseConsumableRequestData>& request);

private:
    void Queue(std::function<void(FTUEService&, IServiceContext&)> work);

    WeakRef<FTUEService> m_ftueService;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
