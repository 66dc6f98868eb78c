/*
 * Reads commander level tables and finds the fleets that commanders are assigned to. Both table
 * readers go through LevelTableOf, while the fleet questions rest on the id in the commander's
 * summary, whose empty value means no fleet. ComputeLevelProgress works on plain numbers, such as
 * two thresholds from GetXpForLevel.
 */
#include "services/game/commander_utils.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "components/messages/commanders.h"
#include "contracts/services/i_local_player_service.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "services/game/player/commander_service.h"

namespace Brask::CommanderUtils {
namespace {

// Takes two steps: the template's commander definition holds the key of the table, and the
// template provider finds the table by that key.
Ref<CommanderLevelTableData> LevelTableOf(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate) {
    auto commander = commanderTemplate->Current<CommanderDefinitionData>();
    return services.EntityManager()->EntityTemplateProvider()->FindData<CommanderLevelTableData>(commander->LevelTable);
}

}  // namespace

int64_t GetXpForLevel(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate, int level) {
    auto table = LevelTableOf(services, commanderTemplate);
    // With 3 entries, level 3 reads index 2. Only the upper end is clamped: a negative level goes
    // to At as it is.
    return At(table->Levels, std::min(level, CountOf(table->Levels) - 1))->RequiredXp;
}

int GetFleetCapacityForLevelIndex(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate,
                                  int levelIndex, bool boundsExceptionEnabled) {
    auto table = LevelTableOf(services, commanderTemplate);
    const int count = CountOf(table->Levels);
    if (levelIndex >= 0 && levelIndex < count) return table->Levels[levelIndex]->FleetCapacity;
    if (!boundsExceptionEnabled) return -1;
    throw ArgumentError(fmt::format(
        "CommanderLevelTableData only has {} entries but you asked for an entry at index {}", count, levelIndex));
}

float ComputeLevelProgress(int64_t xpForNextLevel, int64_t xpForCurrentLevel, int64_t currentXp) {
    // GetXpForLevel gives equal thresholds at the last level; answering here keeps a zero divisor
    // out of the division below.
    if (xpForCurrentLevel >= xpForNextLevel) return 1;
    // Between 100 and 300, 150 experience gives 50 / 200 = 0.25 and 350 gives 1.25. Subtracting as
    // integers first keeps small differences between large totals that float would round away.
    return static_cast<float>(WrappingSubtract(currentXp, xpForCurrentLevel)) /
           static_cast<float>(WrappingSubtract(xpForNextLevel, xpForCurrentLevel));
}

std::optional<EntityList> GetCommanderEntities(IServiceContext& services) {
    return services.GetProvider<ICommanderService>()->GetCommanders(
        services.GetProvider<ILocalPlayerService>()->LocalPlayerId());
}

bool IsCommanderAssignedToAFleet(const RuntimeEntity& commander) {
    return !GetCommandersFleetId(commander).IsEmpty();
}

EntityId GetCommandersFleetId(const RuntimeEntity& commander) {
    return commander.Current<CommanderSummaryData>()->CommanderProperties->FleetId.EntityId();
}

Ref<RuntimeEntity> GetCommandersFleet(const RuntimeEntity& commander, IServiceContext& services) {
    const EntityId fleetId = GetCommandersFleetId(commander);
    // An empty id gives null without asking the entity manager.
    return fleetId.IsEmpty() ? nullptr : services.EntityManager()->GetEntity(fleetId);
}

Ref<FlagshipDefinitionData> GetFlagshipDefinitionData(IServiceContext& services, const String& flagshipTemplateName) {
    return services.GetProvider<IDefinitionDatabase>()->FindData<FlagshipDefinitionData>(flagshipTemplateName);
}

}  // namespace Brask::CommanderUtils
