#include "services/game/commander_utils.h"

#include "components/definitions/research.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"

namespace Brask::CommanderUtils {
namespace {

Ref<CommanderLevelTableData> LevelTableOf(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate) {
    auto commander = commanderTemplate->Current<CommanderDefinitionData>();
    return services.EntityManager()->EntityTemplateProvider()->FindData<CommanderLevelTableData>(commander->LevelTable);
}

}  // namespace

int64_t GetXpForLevel(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate, int level) {
    auto table = LevelTableOf(services, commanderTemplate);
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

}  // namespace Brask::CommanderUtils
