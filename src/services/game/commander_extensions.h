#pragma once

#include "components/definitions/research.h"
#include "components/forward.h"

namespace Brask {

class IEntityTemplate;
class IServiceContext;

namespace CommanderDefinitionDataExtension {

/// The number of entries of the commander's level table.
int GetMaxLevel(const CommanderDefinitionData& data, IServiceContext& services);

}  // namespace CommanderDefinitionDataExtension

namespace CommanderSelectionDataExtension {

/// The set of recruits that a slot unlocked at `academyLevel` offers: the last of the faction's sets whose required
/// level is at most that level; null when there is none.
Ref<CommanderSelectionData> FindForAcademyLevel(const std::vector<Ref<CommanderSelectionData>>& selections,
                                                int academyLevel);

}  // namespace CommanderSelectionDataExtension

/// What follows from a commander's level, which counts from 0. `commanderTemplate` is the template of the commander's
/// entity; one without a level table throws `NullReferenceError`.
namespace CommanderPropertiesDataExtensions {

int64_t GetXpForCurrentLevel(const CommanderPropertiesData& data, IServiceContext& services,
                             const Ref<IEntityTemplate>& commanderTemplate);
/// At the last level this equals the experience for the current one.
int64_t GetXpForNextLevel(const CommanderPropertiesData& data, IServiceContext& services,
                          const Ref<IEntityTemplate>& commanderTemplate);
int GetCommanderLevelForDisplay(const CommanderPropertiesData& data);
/// "150 / 400"; just the experience when the template is null.
String GetXpDescription(const CommanderPropertiesData& data, IServiceContext& services,
                        const Ref<IEntityTemplate>& commanderTemplate);
/// Throws `ArgumentError` for a level outside the table.
int GetFleetCapacityForCurrentLevel(const CommanderPropertiesData& data, IServiceContext& services,
                                    const Ref<IEntityTemplate>& commanderTemplate);
/// -1 at the last level.
int GetFleetCapacityForNextLevel(const CommanderPropertiesData& data, IServiceContext& services,
                                 const Ref<IEntityTemplate>& commanderTemplate);
int GetFleetCapacityForLevelIndex(const CommanderPropertiesData& data, IServiceContext& services,
                                  const Ref<IEntityTemplate>& commanderTemplate, int levelIndex,
                                  bool boundsExceptionEnabled);

}  // namespace CommanderPropertiesDataExtensions
}  // namespace Brask
