#pragma once

#include "core/containers.h"
#include "core/enum.h"
#include "foundation/entity/data.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// A sector's space nodes, while its map is shown.
class SectorSpaceNodeData final : public RuntimeOnlyData<SectorSpaceNodeData> {
public:
    Set<Ref<RuntimeEntity>> SpaceNodes;
    Set<Ref<RuntimeEntity>> Planets;
    Ref<RuntimeEntity> Capital;
};

BRASK_ENUM(SectorResourceLevels, High, Medium, Low);

/// How a sector's resources compare with those of the richest sector.
class SectorResourceInstanceData final : public RuntimeOnlyData<SectorResourceInstanceData> {
public:
    Map<String, SectorResourceLevels> ResourceLevel;
};

/// The local player's fleets in a sector.
class SectorPlayerFleetsAggregateData final : public RuntimeOnlyData<SectorPlayerFleetsAggregateData> {
public:
    int FleetCountInCombat = 0;
    int FleetCount = 0;
};

/// The friendly fleets that are stationed at a space node.
class SpaceNodeFleetsListData final : public RuntimeOnlyData<SpaceNodeFleetsListData> {
public:
    Set<Ref<RuntimeEntity>> StationedLocalPlayerFleets;
    int StationedLocalPlayerAllianceFleetsCount = 0;
};

/// What the local player's fleets at a space node score.
class FleetsBattleSummaryData final : public RuntimeOnlyData<FleetsBattleSummaryData> {
public:
    int64_t ConflictPointsPerRound = 0;
    int64_t ConflictPointsTotal = 0;
};

}  // namespace Brask
