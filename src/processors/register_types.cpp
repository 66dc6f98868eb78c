/*
 * Registers the processor classes for requests, tasks, research, buildings, alliance, player,
 * fleets, galaxy and scene prefabs with `ProcessorFactories`. The classes are passed as template
 * arguments, so each of them must be declared by one of the headers included here. A new entry
 * therefore needs both its include and its name in an `Add` call.
 */
#include "processors/register_types.h"

#include "foundation/entity/data_processor.h"
#include "processors/alliance/local_player_alliance_processor.h"
#include "processors/fleets/fleet_interpreters.h"
#include "processors/fleets/stationed_fleet_processors.h"
#include "processors/player/player_processors.h"
#include "processors/player/player_service_processors.h"
#include "processors/player_base/local_player_building_processors.h"
#include "processors/player_base/research_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/galaxy_processors.h"
#include "processors/sectors/sector_processors.h"
#include "processors/tasks/operations_processor.h"
#include "processors/tasks/tasks_processor.h"
#include "server_api/requests/active_requests.h"

namespace Brask {

// `Add` takes a varying number of classes, from two to five here, so a new class can join the call
// for its area. No processor object is passed, just the types.
void RegisterProcessorTypes() {
    ProcessorFactories::Add<ActiveRequestsProcessor, TasksProcessor, OperationsProcessor, PlayerResearchStateProcessor,
                            BuildingInfoDataProcessor>();
    ProcessorFactories::Add<LocalPlayerAllianceProcessor, AllianceModelsProcessor>();
    ProcessorFactories::Add<LocalPlayerCommanderProcessor, FlagshipRepairProcessor>();
    ProcessorFactories::Add<FleetsProcessor, SpaceNodeFleetsProcessor, StationedFleetsProcessor>();
    ProcessorFactories::Add<GalaxySpaceNodeProcessor, GalaxyStationedFleetProcessor, PositionProcessor>();
    ProcessorFactories::Add<StreamedPrefabProcessor, PooledStreamedPrefabProcessor>();
}

}  // namespace Brask
