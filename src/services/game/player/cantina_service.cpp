/*
 * Compares the commanders the player has with the room that one building offers at its level. The
 * capacity comes from the building's definition table, and no commander list counts as an empty
 * one.
 */
#include "services/game/player/cantina_service.h"

#include "components/definitions/buildings.h"
#include "components/messages/commanders.h"
#include "services/game/commander_utils.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

EntityList CantinaService::Commanders() const {
    return CommanderUtils::GetCommanderEntities(*m_services.Lock()).value_or(EntityList());
}

int64_t CantinaService::CommanderCapacity() const {
    // A base whose cantina has not arrived, or that has none, has room for no commander.
    if (!m_buildingEntity) return 0;
    const auto playerBase = m_services->GetProvider<IPlayerBaseUtilityService>();
    const auto table = playerBase->GetBuildingCapacityTableData(m_buildingEntity->TemplateName());
    // The level is an index into Levels, capped at the last entry: level 7 with 5 entries reads
    // index 4. A missing or empty table gives -1, which means no capacity.
    const int level = table ? std::min(playerBase->GetBuildingLevel(m_buildingEntity), CountOf(table->Levels) - 1) : -1;
    if (level < 0) return 0;
    for (const auto& capacity : table->Levels[level]->Capacities) {
        if (capacity->ItemCategory == "commanders") return capacity->Amount;
    }
    return 0;
}

int64_t CantinaService::GetNumActionableCommanders() const {
    const EntityList commanders = Commanders();
    const auto withSkillPoints = std::ranges::count_if(commanders, [](const Ref<RuntimeEntity>& commander) {
        const auto expertise = commander->Current<CommanderExpertiseData>();
        return expertise && expertise->AvailableSkillPoints > 0;
    });
    // With capacity 5 and 4 commanders, one of them with points, this is 5 - (4 - 1) = 2: one free
    // slot and one commander.
    return CommanderCapacity() - (CountOf(commanders) - withSkillPoints);
}

}  // namespace Brask
