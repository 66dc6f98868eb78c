#pragma once

#include "components/forward.h"
#include "components/instances/fleet_strength.h"
#include "core/enum.h"
#include "foundation/entity/data.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// Where a fleet is on its journey.
class FleetTravelPhaseData final : public RuntimeOnlyData<FleetTravelPhaseData> {
public:
    EntityId SectorId;  ///< Empty between sectors.
    bool IsTravellingBetweenSectors = false;
    bool IsInHyperSpace = false;
    bool IsLastPositionInHyperSpace = false;  ///< `IsInHyperSpace` before its last change.
    bool IsTravelling = false;
};

BRASK_ENUM(VisualStage, InSector, EnteringHyperspace, ExitingHyperspace);

/// Drives the hyperspace entry and exit of a fleet's object in the sector map.
class FleetSectorVisualData final : public RuntimeOnlyData<FleetSectorVisualData> {
public:
    VisualStage Stage = VisualStage::InSector;
    int64_t TransitionStartTime = 0;
};

/// A friendly fleet that set out from a space node.
struct SpaceNodeFleetDepartureData {
    Ref<FleetStrength> Strength;
    int64_t TravelStartTime = 0;
    int DirectionBucket = 0;
};

/// The friendly departures that no summary has covered yet.
class SpaceNodeFleetDepartureLogData final : public RuntimeOnlyData<SpaceNodeFleetDepartureLogData> {
public:
    std::vector<SpaceNodeFleetDepartureData> Departures;
};

/// A space node's departures, less the fleets that are drawn one by one.
class FleetDeparturesDisplayedSummaryData final : public RuntimeOnlyData<FleetDeparturesDisplayedSummaryData> {
public:
    /// A deep copy.
    explicit FleetDeparturesDisplayedSummaryData(const FleetDeparturesData& departures);

    int64_t TimeRangeStart;
    int64_t TimeRangeEnd;
    std::vector<Ref<FleetDepartureSummaryData>> DominionDepartures;
    std::vector<Ref<FleetDepartureSummaryData>> CommonwealthDepartures;
};

/// A fleet group, less the fleets that are drawn one by one.
class FleetGroupDisplayedSummaryData final : public RuntimeOnlyData<FleetGroupDisplayedSummaryData> {
public:
    explicit FleetGroupDisplayedSummaryData(const FleetGroupSummaryData& summary);

    bool Equals(const Object& other) const override;

    std::vector<RuntimeEntityRef> MainPlayers;
    int UniquePlayers;
    int FleetCount;
    Ref<FleetStrength> Strength;
};

}  // namespace Brask
