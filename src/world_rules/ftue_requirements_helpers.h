#pragma once

#include "components/definitions/events.h"
#include "components/definitions/objectives.h"
#include "components/forward.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class FTUETrackedObjective;
class IFTUEWorldHost;
class IServiceContext;

/// Decides, for the local world of the first session, when a tutorial task's objective holds and when a base slot's
/// requirements are met; counts trained units for train-units objectives and gives the task screens a go-to link for
/// the first session's own objectives. The navigation context (state, sector map, chosen unit) comes from the
/// first session's script (`IFTUEWorldHost::Script`); a host of the world without it reads as outside every screen.
/// Errors are not caught here: a script that names what does not exist fails the frame that evaluates it.
namespace FTUERequirementsHelpers {

using ObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum;
using RuleType = PlayerRequirementRuleData::RuleTypeEnum;

/// Whether `jobDef` holds; `startTime` is the job's start on the first session's clock.
bool EvaluateObjective(IServiceContext& services, IFTUEWorldHost& ftueService, const JobObjectiveDefinitionData& jobDef,
                       const FTUETrackedObjective* trackedObjective, int64_t startTime);
bool EvaluateCustomObjective(IFTUEWorldHost& ftueService, const OfflineFtueCustomObjectiveData* customObjective,
                             int64_t startTime);
/// Whether one requirement rule of a base slot holds.
bool EvaluateRequirement(IServiceContext& services, IFTUEWorldHost& ftueService, const PlayerRequirementRuleData& rule);
bool EvaluateBuildingAmountRule(IServiceContext& services, IFTUEWorldHost& ftueService, BuildingType buildingType,
                                int64_t amount);
bool EvaluateBuildingLevelRule(IServiceContext& services, IFTUEWorldHost& ftueService,
                               const PlayerRequirementRuleData& rule);

/// Counts `amount` finished units of `unit` toward every train-units job of the player that tracks it.
void OnUnitTrained(IFTUEWorldHost& ftueService, const String& unit, int64_t amount);
/// Counts `amount` of `resource` that a fleet brought home from mining toward every mine-resources job of the player
/// that tracks it (or any resource, for a job that names none).
void OnResourceMined(IFTUEWorldHost& ftueService, const String& resource, int64_t amount);

/// A go-to link for a first-session objective that has none of its own; empty when there is none.
String CreateGotoLink(IServiceContext& services, const OfflineFtueCustomObjectiveData& customObjective);
bool HasGoto(IServiceContext& services, const OfflineFtueCustomObjectiveData& customObjective);
String CreateGoToFleetLink(IFTUEWorldHost& ftueService, const OfflineFtueCustomObjectiveData& customObjective);

/// The custom objective names, in the order of their handlers.
const std::vector<std::string_view>& CustomObjectiveNames();

}  // namespace FTUERequirementsHelpers

}  // namespace Brask
