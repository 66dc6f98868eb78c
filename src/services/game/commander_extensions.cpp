/*
 * Answers questions about one commander from its zero-based level. The experience and fleet
 * capacity answers pass a level to CommanderUtils, which finds the level table through the
 * commander's template and reads the entry. Nothing is stored here, so each such call looks the
 * table up again.
 */
#include "services/game/commander_extensions.h"

#include "components/definitions/factions.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/game/commander_utils.h"

namespace Brask {
namespace {

// The sum is formed in 64 bits, so the largest int cannot overflow in the addition; ToInt then
// narrows it.
int NextLevel(const CommanderPropertiesData& data) {
    return ToInt(int64_t{data.Level} + 1);
}

}  // namespace

int CommanderDefinitionDataExtension::GetMaxLevel(const CommanderDefinitionData& data, IServiceContext& services) {
    auto table = services.EntityManager()->EntityTemplateProvider()->FindData<CommanderLevelTableData>(data.LevelTable);
    // A count, not an index: a table of 3 entries gives 3, while its levels run from 0 to 2.
    return CountOf(table->Levels);
}

Ref<CommanderSelectionData> CommanderSelectionDataExtension::FindForAcademyLevel(
    const std::vector<Ref<CommanderSelectionData>>& selections, int academyLevel) {
    // Going backwards makes the last match win. With required levels 1, 5 and 10, academy level 7
    // passes over 10 and returns the set for 5. Null entries are skipped.
    for (auto it = selections.rbegin(); it != selections.rend(); ++it) {
        if (*it && (*it)->RequiredAcademyLevel <= academyLevel) return *it;
    }
    return nullptr;
}

namespace CommanderPropertiesDataExtensions {

int64_t GetXpForCurrentLevel(const CommanderPropertiesData& data, IServiceContext& services,
                             const Ref<IEntityTemplate>& commanderTemplate) {
    return CommanderUtils::GetXpForLevel(services, commanderTemplate, data.Level);
}

int64_t GetXpForNextLevel(const CommanderPropertiesData& data, IServiceContext& services,
                          const Ref<IEntityTemplate>& commanderTemplate) {
    return CommanderUtils::GetXpForLevel(services, commanderTemplate, NextLevel(data));
}

int GetCommanderLevelForDisplay(const CommanderPropertiesData& data) {
    return NextLevel(data);
}

String GetXpDescription(const CommanderPropertiesData& data, IServiceContext& services,
                        const Ref<IEntityTemplate>& commanderTemplate) {
    // CommanderUtils dereferences the template, so this test has to come before the lookup.
    if (!commanderTemplate) return std::to_string(data.Xp);
    const int64_t next = GetXpForNextLevel(data, services, commanderTemplate);
    return next <= 0 ? fmt::format("{} - MAX LEVEL!", data.Xp) : fmt::format("{} / {}", data.Xp, next);
}

int GetFleetCapacityForCurrentLevel(const CommanderPropertiesData& data, IServiceContext& services,
                                    const Ref<IEntityTemplate>& commanderTemplate) {
    return CommanderUtils::GetFleetCapacityForLevelIndex(services, commanderTemplate, data.Level, true);
}

int GetFleetCapacityForNextLevel(const CommanderPropertiesData& data, IServiceContext& services,
                                 const Ref<IEntityTemplate>& commanderTemplate) {
    // Having no next level is a normal case, so the bounds exception is off: with 3 entries, level
    // 2 asks for index 3 and gets -1.
    return CommanderUtils::GetFleetCapacityForLevelIndex(services, commanderTemplate, NextLevel(data), false);
}

int GetFleetCapacityForLevelIndex(const CommanderPropertiesData&, IServiceContext& services,
                                  const Ref<IEntityTemplate>& commanderTemplate, int levelIndex,
                                  bool boundsExceptionEnabled) {
    return CommanderUtils::GetFleetCapacityForLevelIndex(services, commanderTemplate, levelIndex,
                                                         boundsExceptionEnabled);
}

}  // namespace CommanderPropertiesDataExtensions
}  // namespace Brask
