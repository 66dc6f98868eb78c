#pragma once

#include <vector>

#include "components/definitions/tasks.h"
#include "core/containers.h"
#include "core/string.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

class FTUEPlayerContent;
class FTUEService;
class FTUESpaceNodeContent;
class IServiceContext;

/// Plays the first session's script. A tutorial task lists triggers; starting the task resolves them in order, within
/// the call: they spawn, move, rush and disband fleets of the local galaxy, start and end conflicts and rallies, flip
/// the first session's flags, steer the navigation, the galaxy map's camera and the tutorial, and play short effects.
/// Nothing is caught here: a script error ends the list and reaches whoever started the task.
namespace FTUETriggerHelpers {

/// The trigger names, in the order of their handlers.
const std::vector<std::string_view>& TriggerNames();

/// `player` is the local player when the service does not hold it yet: the first task starts while it is made.
void ResolveTriggers(IServiceContext& services, FTUEService& ftueService,
                     const std::vector<Ref<TaskFtueTriggerData>>& triggers,
                     const Ref<FTUEPlayerContent>& player = nullptr);
void ResolveTrigger(IServiceContext& services, FTUEService& ftueService, const TaskFtueTriggerData& trigger,
                    const Ref<FTUEPlayerContent>& player = nullptr);

/// The first node of the sector named by the faction-keyed "Sector" whose template is the faction-keyed "Location".
Ref<FTUESpaceNodeContent> GetLocation(bool insurgent, FTUEService& ftueService, const Map<String, String>& parameters);
/// Unit template to count, in the fleet definition's order; empty for a template that is no fleet.
Map<String, int64_t> GetUnitsFromFleetTemplate(IServiceContext& services, const String& fleet);
/// The free slot of the base that supports the building type and needs the fewest requirement steps; the earliest
/// wins a tie. Null when no slot qualifies or the base is not shown.
Ref<Engine::SceneObject> GetBuildingSlotGameObject(IServiceContext& services, BuildingType buildingType,
                                                   int32_t* slotId = nullptr);
/// A lenient number: a missing key or a text that is no number keeps `defaultValue`.
float ParseFloat(const Map<String, String>& parameters, const String& key, float defaultValue);

}  // namespace FTUETriggerHelpers
}  // namespace Brask
