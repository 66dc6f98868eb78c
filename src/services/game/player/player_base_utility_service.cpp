/*
 * Answers queries about the local player's base by joining three sources: live entities held in
 * two caches, static definitions looked up by template name, and the local player's faction
 * configuration and slot lock status. Most questions reduce to a building's template name and
 * level: the name leads to a definition, the definition names a table, and the level picks the
 * entry. The constructor registers both caches with the entity manager and disposal removes them,
 * so queries belong between those two points. Apart from the caches and the scene override the
 * service keeps no results, and each call recomputes its answer from current data. The few calls
 * that change anything elsewhere start or stop requirement processing and inventory subscriptions.
 */
#include "services/game/player/player_base_utility_service.h"

#include "components/common.h"
#include "components/definitions/buildings.h"
#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/requirements/i_requirements_service.h"

namespace Brask {
namespace {

// Bounds-checked read that the level and slot lookups rely on. An index of -1, which
// GetBuildingLevel gives for an entity that is no building, yields null here, as does an index
// equal to the list's size. The result is a Ref by value, so it stays valid when the list is a
// temporary.
template <class T>
Ref<T> ElementOrNull(const std::vector<Ref<T>>& list, int index) {
    return index >= 0 && index < CountOf(list) ? list[index] : nullptr;
}

// Accepts a null table, so a failed definition or table lookup passes through as a null entry.
// Levels is indexed from 0: with three entries, levels 0 to 2 give an entry and level 3 gives
// null.
template <class Table>
auto EntryOf(const Ref<Table>& table, int level) {
    return table ? ElementOrNull(table->Levels, level) : nullptr;
}

// The cache is initialized before the entity manager receives it. The returned Ref must be kept,
// because OnDispose needs the same object to remove it again.
template <class Component>
Ref<EntityCacheProcessor<Component>> AddCache(IServiceContext& services) {
    auto cache = Make<EntityCacheProcessor<Component>>(services);
    cache->Initialize();
    services.EntityManager()->AddProcessor(cache);
    return cache;
}

String TemplateNameOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->TemplateName() : "";
}

}  // namespace

// Members initialize in the order the class declares them, and creating the caches already uses
// the entity manager. The requirements, time and progress services are not held here but fetched
// from the context in the methods that use them.
PlayerBaseUtilityService::PlayerBaseUtilityService(IServiceContext& services)
    : m_services(&services),
      m_capacityService(services.GetProvider<ICapacityService>()),
      m_localPlayerService(services.GetProvider<ILocalPlayerService>()),
      m_inventoryService(services.GetProvider<IInventoryService>()),
      m_definitions(services.GetProvider<IDefinitionDatabase>()),
      m_buildings(AddCache<BuildingInstanceData>(services)),
      m_slots(AddCache<BuildingSlotDefinitionData>(services)) {}

// Undoes the two AddProcessor calls made during construction. It reaches the entity manager
// through the weakly held context, so the context must still be alive at this point.
void PlayerBaseUtilityService::OnDispose() {
    m_services->EntityManager()->RemoveProcessor(m_buildings);
    m_services->EntityManager()->RemoveProcessor(m_slots);
}

// Checks the override first, so it applies even when the base node or its scene data is missing.
// After that a scene for the player's faction wins over the general SceneName, and an empty
// faction scene falls through to SceneName.
String PlayerBaseUtilityService::GetPlayerBaseScene() const {
    if (!m_sceneInPlaceOfBase.IsNullOrEmpty()) return m_sceneInPlaceOfBase;
    const auto node = GetBaseSpaceNodeEntity();
    const auto scene = node ? node->Current<SceneData>() : nullptr;
    if (!scene) return "";
    const String faction = m_localPlayerService->PlayerFaction();
    if (faction == Faction::Dominion && !scene->DominionSceneName.IsNullOrEmpty()) return scene->DominionSceneName;
    // The Commonwealth faction reads its scene from InsurgencySceneName.
    if (faction == Faction::Commonwealth && !scene->InsurgencySceneName.IsNullOrEmpty())
        return scene->InsurgencySceneName;
    return scene->SceneName;
}

Ref<RuntimeEntity> PlayerBaseUtilityService::GetBaseSpaceNodeEntity() const {
    return m_localPlayerService->BaseSpaceNodeEntity();
}

// Goes from the base's space node to its summary, then resolves the sector reference stored there
// through the entity manager. A missing node or summary ends the chain with null.
Ref<RuntimeEntity> PlayerBaseUtilityService::GetBaseSectorNodeEntity() const {
    const auto node = GetBaseSpaceNodeEntity();
    const auto summary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    return summary ? summary->Sector.Value(*m_services->EntityManager()) : nullptr;
}

String PlayerBaseUtilityService::GetBaseSpaceNodeTemplate() const {
    return TemplateNameOf(GetBaseSpaceNodeEntity());
}

String PlayerBaseUtilityService::GetBaseSectorNodeTemplate() const {
    return TemplateNameOf(GetBaseSectorNodeEntity());
}

EntityList PlayerBaseUtilityService::GetAllBuildingSlots() const {
    return m_slots->Entities().Entities();
}

// Counts the slots in the faction's configuration, not the slot entities in the cache or the
// entries of the lock status.
int PlayerBaseUtilityService::MaxNoOfSlots() const {
    return CountOf(m_localPlayerService->PlayerFactionConfig()->BuildingSlots());
}

// The slot id serves as the position in the faction's slot list, so ids outside that list are
// never open. A disabled slot is closed whatever the headquarters' level.
bool PlayerBaseUtilityService::IsSlotOpenAtLevel(int slotId, int headquartersLevel) const {
    if (IsBuildingSlotDisabled(slotId)) return false;
    const auto slot = ElementOrNull(m_localPlayerService->PlayerFactionConfig()->BuildingSlots(), slotId);
    return slot && HeadquartersMeetsRequirement(headquartersLevel, slot->Requirements);
}

// Looks only for a headquarters level rule and ignores the other kinds, so true does not mean that
// the whole list of requirements is met. With a rule of level 5, headquarters level 4 gives false
// and level 5 gives true.
bool PlayerBaseUtilityService::HeadquartersMeetsRequirement(int headquartersLevel,
                                                            const std::vector<String>& requirements) const {
    for (const String& name : requirements) {
        const auto requirement = m_definitions->FindData<PlayerRequirementDefinitionData>(name);
        // A name without a definition does not close the slot; the search goes on with the next
        // name.
        if (!requirement) continue;
        for (const auto& rule : requirement->Rules) {
            if (rule->RuleType == PlayerRequirementRuleData::RuleTypeEnum::BuildingLevelRule &&
                rule->BuildingType == HEADQUARTERS) {
                // The first headquarters rule found settles the answer, and later names and rules
                // are not read.
                return headquartersLevel >= rule->Level;
            }
        }
    }
    // Without a headquarters rule, which includes an empty list, any level will do.
    return true;
}

int PlayerBaseUtilityService::NumOpenSlotsAtLevel(int headquartersLevel) const {
    int count = 0;
    // Each bool adds 0 or 1. If five enabled slots need headquarters levels 1, 1, 3, 5 and 7,
    // level 3 counts three of them.
    for (int slotId = 0; slotId < MaxNoOfSlots(); ++slotId) count += IsSlotOpenAtLevel(slotId, headquartersLevel);
    return count;
}

// The lock status list is indexed by slot id. An id without an entry is neither locked nor
// disabled, so absent status does not block a slot.
bool PlayerBaseUtilityService::IsBuildingSlotLocked(int slotId) const {
    const auto status = ElementOrNull(m_localPlayerService->BuildingLockStatus(), slotId);
    return status && status->SlotState == BuildingSlotLockState::Locked;
}

bool PlayerBaseUtilityService::IsBuildingSlotDisabled(int slotId) const {
    const auto status = ElementOrNull(m_localPlayerService->BuildingLockStatus(), slotId);
    return status && status->SlotState == BuildingSlotLockState::Disabled;
}

// Scans the buildings, as no index by slot is kept; callers that loop over slots repeat this scan
// for each one.
Ref<RuntimeEntity> PlayerBaseUtilityService::GetBuildingInSlot(int slotId) const {
    for (const auto& building : GetAllBuildings()) {
        // A building queued for destruction no longer occupies its slot, so the slot reads as
        // empty before the entity is gone.
        if (GetBuildingSlotId(building) == slotId && !building->IsQueuedForDestroy()) return building;
    }
    return nullptr;
}

// Combines lock status and occupancy only. Whether the headquarters' level allows the slot is a
// separate question, answered by IsSlotOpenAtLevel.
bool PlayerBaseUtilityService::IsBuildingSlotAvailable(int slotId) const {
    return !IsBuildingSlotLocked(slotId) && !IsBuildingSlotFilled(slotId) && !IsBuildingSlotDisabled(slotId);
}

int PlayerBaseUtilityService::GetBuildingSlotId(const Building& building) const {
    const auto instance = building->Current<BuildingInstanceData>();
    return instance ? instance->SlotId : -1;
}

// Matches on the Id in the slot's data rather than on position, since the order of the cached
// entities need not follow the ids.
Ref<BuildingSlotDefinitionData> PlayerBaseUtilityService::GetBuildingSlotDefinitionData(int slotId) const {
    for (const auto& entity : GetAllBuildingSlots()) {
        const auto slot = entity->Current<BuildingSlotDefinitionData>();
        if (slot && slot->SlotData->Id == slotId) return slot;
    }
    return nullptr;
}

// The names a slot accepts depend on the player's faction: every player who is not of the new
// Commonwealth faction gets the Dominion list. An unknown slot gives an empty list, so it supports
// nothing.
std::vector<String> PlayerBaseUtilityService::BuildingsOfSlot(int slotId) const {
    const auto slot = GetBuildingSlotDefinitionData(slotId);
    if (!slot) return {};
    const bool isCommonwealth = m_localPlayerService->PlayerIsNewCommonwealthFaction();
    return isCommonwealth ? slot->SlotData->NewCommonwealthBuildings : slot->SlotData->DominionBuildings;
}

// Resolves each accepted template name to its definition and compares types, whereas
// DoesSlotSupportBuilding compares the names themselves.
bool PlayerBaseUtilityService::DoesSlotSupportBuildingType(int slotId, BuildingType type) const {
    return std::ranges::any_of(BuildingsOfSlot(slotId), [&](const String& name) { return BuildingOfType(name, type); });
}

Ref<BuildingSlotDefinitionData> PlayerBaseUtilityService::GetAvailableSlotThatSupportsBuildingType(
    BuildingType type) const {
    // Read once before the loop, because finding the level walks all buildings and looks up their
    // definitions.
    const int level = GetHeadquartersLevel();
    for (const auto& entity : GetAllBuildingSlots()) {
        const auto slot = entity->Current<BuildingSlotDefinitionData>();
        const int id = slot->SlotData->Id;
        // Disabled slots drop out inside IsSlotOpenAtLevel. The first match in the cache's order
        // is returned, not necessarily the one with the lowest id.
        if (!IsBuildingSlotFilled(id) && DoesSlotSupportBuildingType(id, type) && IsSlotOpenAtLevel(id, level))
            return slot;
    }
    return nullptr;
}

bool PlayerBaseUtilityService::DoesAnyAvailableSlotSupportBuildingType(BuildingType type) const {
    return GetAvailableSlotThatSupportsBuildingType(type) != nullptr;
}

// The match is by exact template name, so another building of the same type being accepted is not
// enough. A building's current slot counts as filled by the building itself, unless it is queued
// for destruction, and so is no target.
bool PlayerBaseUtilityService::CanBuildingMoveToSlot(int slotId, const Building& building) const {
    return IsBuildingSlotAvailable(slotId) && DoesSlotSupportBuilding(slotId, building->TemplateName());
}

bool PlayerBaseUtilityService::CanBuildingMoveToAnySlot(const Building& building) const {
    // The lock status list sets the range here, so an empty one means that no move is possible.
    const int slotCount = CountOf(m_localPlayerService->BuildingLockStatus());
    for (int slotId = 0; slotId < slotCount; ++slotId) {
        if (CanBuildingMoveToSlot(slotId, building)) return true;
    }
    return false;
}

// A null selection comes back as null, and an entity carrying a building definition comes back
// unchanged. Otherwise the selection is treated as a slot, giving null if it is not one or stands
// empty.
Ref<RuntimeEntity> PlayerBaseUtilityService::GetBuildingEntityFromSelection(const Ref<RuntimeEntity>& selection) const {
    if (!selection || selection->ContainsData<BuildingDefinitionData>()) return selection;
    const auto slot = selection->Current<BuildingSlotDefinitionData>();
    return slot ? GetBuildingInSlot(slot->SlotData->Id) : nullptr;
}

EntityList PlayerBaseUtilityService::GetAllBuildings() const {
    return m_buildings->Entities().Entities();
}

// Filters its own copy of the list, so the cache is untouched and the order is kept. Since a name
// without a definition has the type Unknown, asking for Unknown returns the buildings whose
// definition is not found.
EntityList PlayerBaseUtilityService::GetBuildingsByType(BuildingType type) const {
    EntityList buildings = GetAllBuildings();
    std::erase_if(buildings, [&](const Building& building) { return !BuildingOfType(building, type); });
    return buildings;
}

// The building must not be null. The -1 for a non-building works as a level further on: table
// lookups turn it into null, and IsBuilt rejects it.
int PlayerBaseUtilityService::GetBuildingLevel(const Building& building) const {
    const auto instance = building->Current<BuildingInstanceData>();
    return instance ? instance->Level : -1;
}

// Starting from 0 makes "no such building" and "only level 0 buildings" give the same answer.
// Levels 2, 5 and 3 give 5.
int PlayerBaseUtilityService::GetBuildingLevelByType(BuildingType type) const {
    int highest = 0;
    for (const auto& building : GetBuildingsByType(type)) highest = std::max(highest, GetBuildingLevel(building));
    return highest;
}

// The first in the list, not the highest level; GetBuildingLevelByType may therefore describe a
// different building of the type.
Ref<RuntimeEntity> PlayerBaseUtilityService::GetBuildingByType(BuildingType type) const {
    return ElementOrNull(GetBuildingsByType(type), 0);
}

Ref<RuntimeEntity> PlayerBaseUtilityService::GetHighestCommandPointBuildingEntity() const {
    const int highest = GetBuildingLevelByType(BuildingType::Cantina);
    for (const auto& cantina : GetBuildingsByType(BuildingType::Cantina)) {
        // A highest level of 0 means there is no finished cantina, so nothing matches. Among
        // cantinas of equal level the first one is returned.
        if (highest > 0 && GetBuildingLevel(cantina) == highest) return cantina;
    }
    return nullptr;
}

BuildingType PlayerBaseUtilityService::GetBuildingType(const String& building) const {
    return GetBuildingTypeFromDefData(GetBuildingDefinitionData(building));
}

BuildingType PlayerBaseUtilityService::GetBuildingTypeFromDefData(const Ref<BuildingDefinitionData>& definition) {
    return definition ? definition->BuildingType : BuildingType::Unknown;
}

// Only the current faction's buildings are searched, and the first of the type wins, so the same
// type can map to different templates for different factions.
String PlayerBaseUtilityService::GetTemplateNameForType(BuildingType type) const {
    for (const auto& building : m_localPlayerService->PlayerFactionConfig()->Buildings()) {
        if (building->BuildingType == type) return building->Name;
    }
    return "";
}

Ref<BuildingDefinitionData> PlayerBaseUtilityService::GetBuildingDefinitionData(const String& building) const {
    return m_definitions->FindData<BuildingDefinitionData>(building);
}

Ref<UIDisplayData> PlayerBaseUtilityService::GetBuildingDisplayData(const String& building) const {
    return m_definitions->FindData<UIDisplayData>(building);
}

Ref<UIDisplayData> PlayerBaseUtilityService::GetBuildingDisplayDataByType(BuildingType type) const {
    return GetBuildingDisplayData(GetTemplateNameForType(type));
}

Ref<BuildingActionInfoData> PlayerBaseUtilityService::GetBuildingActionInfoData(const String& building) const {
    const auto definition = GetBuildingDefinitionData(building);
    return definition ? definition->BuildingActionInfo : nullptr;
}

// The member pointer selects which string of the definition names the table:
// &BuildingDefinitionData::LevelTable reads LevelTable, and that name is then looked up as a
// Table. The template is defined in this source file, so a use from another one would need the
// definition moved to the header.
template <class Table>
Ref<Table> PlayerBaseUtilityService::TableOf(const String& building, String BuildingDefinitionData::* tableName) const {
    const auto definition = GetBuildingDefinitionData(building);
    return definition ? m_definitions->FindData<Table>((*definition).*tableName) : nullptr;
}

Ref<BuildingLevelTableData> PlayerBaseUtilityService::GetBuildingLevelTableData(const Building& building) const {
    return GetBuildingLevelTableDataForBuilding(building->TemplateName());
}

Ref<BuildingLevelTableData> PlayerBaseUtilityService::GetBuildingLevelTableDataForBuilding(
    const String& building) const {
    return TableOf<BuildingLevelTableData>(building, &BuildingDefinitionData::LevelTable);
}

Ref<BuildingLevelEntryData> PlayerBaseUtilityService::GetBuildingLevelEntryData(const String& building,
                                                                                int level) const {
    return EntryOf(GetBuildingLevelTableDataForBuilding(building), level);
}

Ref<BuildingLevelEntryData> PlayerBaseUtilityService::GetBuildingLevelEntryData(const Building& building,
                                                                                int level) const {
    return GetBuildingLevelEntryData(building->TemplateName(), level);
}

// The level is the one the step starts from: requirements for going from level 2 to 3 are in entry
// 2. No entry gives an empty list, the same as a step without requirements.
std::vector<String> PlayerBaseUtilityService::GetBuildingRequirements(const Building& building, int level) const {
    const auto entry = GetBuildingLevelEntryData(building, level);
    return entry ? entry->Requirements : std::vector<String>();
}

Ref<BuildingItemCapacityTableData> PlayerBaseUtilityService::GetBuildingCapacityTableData(
    const String& building) const {
    return TableOf<BuildingItemCapacityTableData>(building, &BuildingDefinitionData::ItemCapacity);
}

Ref<BuildingItemCapacityEntryData> PlayerBaseUtilityService::GetBuildingCapacityEntryData(const String& building,
                                                                                          int level) const {
    return EntryOf(GetBuildingCapacityTableData(building), level);
}

Ref<BuildingUnitRepairTableData> PlayerBaseUtilityService::GetBuildingUnitRepairTableData(
    const String& building) const {
    return TableOf<BuildingUnitRepairTableData>(building, &BuildingDefinitionData::UnitRepair);
}

Ref<BuildingUnitRepairEntryData> PlayerBaseUtilityService::GetBuildingUnitRepairEntryData(const String& building,
                                                                                          int level) const {
    return EntryOf(GetBuildingUnitRepairTableData(building), level);
}

// Uses the building's present level directly as the index into the repair table.
Ref<BuildingUnitRepairEntryData> PlayerBaseUtilityService::GetCurrentBuildingUnitRepairEntryData(
    const Building& building) const {
    return GetBuildingUnitRepairEntryData(building->TemplateName(), GetBuildingLevel(building));
}

Ref<BuildingUnitTrainerTableData> PlayerBaseUtilityService::GetBuildingUnitTrainerTableData(
    const String& building) const {
    return TableOf<BuildingUnitTrainerTableData>(building, &BuildingDefinitionData::UnitTrainer);
}

Ref<BuildingUnitTrainerEntryData> PlayerBaseUtilityService::GetBuildingUnitTrainerEntryData(const String& building,
                                                                                            int level) const {
    return EntryOf(GetBuildingUnitTrainerTableData(building), level);
}

Ref<BuildingResourceGeneratorTableData> PlayerBaseUtilityService::GetResourceGeneratorTable(
    const String& building) const {
    return TableOf<BuildingResourceGeneratorTableData>(building, &BuildingDefinitionData::ResourceGenerator);
}

Ref<BuildingResourceGeneratorEntryData> PlayerBaseUtilityService::GetResourceGeneratorEntry(const String& building,
                                                                                            int level) const {
    return EntryOf(GetResourceGeneratorTable(building), level);
}

// The building's template name acts as the item in the player's inventory, and used capacity
// stands for the number owned.
int64_t PlayerBaseUtilityService::BuildingCount(const String& building) const {
    return m_capacityService->GetUsedCapacity(m_localPlayerService->InventoryId(), building);
}

int64_t PlayerBaseUtilityService::BuildingCapacity(const String& building) const {
    return m_capacityService->GetTotalCapacity(m_localPlayerService->InventoryId(), building);
}

bool PlayerBaseUtilityService::HasCapacityForMore(const String& building) const {
    return m_capacityService->GetAvailableCapacity(m_localPlayerService->InventoryId(), building) > 0;
}

// The entry check keeps a missing level from passing as one that costs nothing. The default level
// 0 prices the first step, which is how CanPurchaseAndBuild asks about a new building.
bool PlayerBaseUtilityService::CanAfford(const String& building, int level) const {
    const auto entry = GetBuildingLevelEntryData(building, level);
    return entry && m_inventoryService->HasItems(m_localPlayerService->InventoryId(), entry->Cost);
}

// An empty result can mean a free step or no such step; CanAfford tells the two apart.
ItemAmounts PlayerBaseUtilityService::GetBuildingUpgradeCost(const String& building, int level) const {
    const auto entry = GetBuildingLevelEntryData(building, level);
    return entry ? entry->Cost : ItemAmounts();
}

Ref<ItemWithAmountData> PlayerBaseUtilityService::GetBuildingInstantUpgradeCost(const String& building,
                                                                                int targetLevel) const {
    // Turns the target level into the entry of the step that reaches it: target 3 reads entry 2.
    // Target 0 becomes -1 and gives null.
    const auto entry = GetBuildingLevelEntryData(building, WrappingSubtract(targetLevel, 1));
    return entry ? entry->InstantCost : nullptr;
}

// A building at level 0 exists but is not built yet, so it can do nothing until its first step is
// complete.
bool PlayerBaseUtilityService::IsBuilt(const Building& building, BuildingType type) const {
    return BuildingOfType(building, type) && GetBuildingLevel(building) > 0;
}

bool PlayerBaseUtilityService::CanResearch(const Building& building) const {
    if (!IsBuilt(building, RESEARCH)) return false;
    // The definition needs no null check here: IsBuilt matched the type RESEARCH, and a missing
    // definition would have given Unknown.
    const auto tables = GetBuildingDefinitionData(building->TemplateName())->ResearchTables;
    return tables && !tables->ResearchTableIds.empty();
}

// The entry at the current level is the next step, so its absence marks the top. With three
// entries, a level 2 building can still upgrade and a level 3 one cannot.
bool PlayerBaseUtilityService::HasUpgradeAvailable(const Building& building) const {
    return GetBuildingLevelEntryData(building, GetBuildingLevel(building)) != nullptr;
}

bool PlayerBaseUtilityService::UpgradeRequirementsMet(const Building& building, int level) const {
    return m_services->GetProvider<IRequirementsService>()->EvaluateRequirements(
        GetBuildingRequirements(building, level));
}

// Both checks use the same starting level. At the top level the requirements list is empty, but
// CanAfford finds no entry and makes the result false.
bool PlayerBaseUtilityService::UpgradeRequirementsMetAndCanAfford(const Building& building) const {
    const int level = GetBuildingLevel(building);
    return UpgradeRequirementsMet(building, level) && CanAfford(building->TemplateName(), level);
}

void PlayerBaseUtilityService::ProcessBuildingRequirements(const Building& building) {
    m_services->GetProvider<IRequirementsService>()->ProcessRequirements(
        GetBuildingRequirements(building, GetBuildingLevel(building)));
}

// Derives the list again from the building's current level, so it matches what
// ProcessBuildingRequirements registered only while that level is unchanged. Call it before the
// level goes up.
void PlayerBaseUtilityService::StopProcessingBuildingRequirements(const Building& building) {
    m_services->GetProvider<IRequirementsService>()->RemoveProcessRequirements(
        GetBuildingRequirements(building, GetBuildingLevel(building)));
}

// Also the test behind BuildingIsUpgrading: an upgrade component whose ProgressState is null
// counts as no upgrade.
Ref<ProgressPointsStateData> PlayerBaseUtilityService::GetBuildingUpgradeStateData(const Building& building) const {
    const auto upgrade = building->Current<BuildingUpgradeInProgressData>();
    return upgrade ? upgrade->ProgressState : nullptr;
}

Ref<RuntimeEntity> PlayerBaseUtilityService::GetUpgradingBuildingEntity() const {
    for (const auto& building : GetAllBuildings()) {
        if (BuildingIsUpgrading(building)) return building;
    }
    return nullptr;
}

// Asks only whether some idle building has a next step. Cost, requirements and an upgrade running
// elsewhere do not matter here.
bool PlayerBaseUtilityService::CanAnyBuildingUpgrade() const {
    return std::ranges::any_of(GetAllBuildings(), [&](const Building& building) {
        return !BuildingIsUpgrading(building) && HasUpgradeAvailable(building);
    });
}

// Estimates the full length of the next step as if it started now, from its upgrade points; it
// does not look at progress already made. At the top level the result is 0.
float PlayerBaseUtilityService::GetBuildingUpgradeTime(const Building& building) const {
    const auto entry = GetBuildingLevelEntryData(building, GetBuildingLevel(building));
    if (!entry) return 0;
    const int64_t now = m_services->GetProvider<ITimeProvider>()->NowMillis();
    const auto progress = m_services->GetProvider<IProgressPointsService>();
    return static_cast<float>(
        progress->GetEstimatedDuration(entry->UpgradePoints, ProgressType::BuildingConstruction, now));
}

// Returns 0 when no upgrade is running, which a caller cannot tell from one ending at this very
// moment without BuildingIsUpgrading.
float PlayerBaseUtilityService::GetBuildingUpgradeTimeRemaining(const Building& building) const {
    const auto state = GetBuildingUpgradeStateData(building);
    if (!state || !HasUpgradeAvailable(building)) return 0;
    const int64_t end = m_services->GetProvider<IProgressPointsService>()->GetEstimatedCompletionTime(state);
    // Subtracts as 64-bit integers and converts afterwards, since a float cannot hold large
    // millisecond timestamps exactly. An end of 10000 at time 12500 gives -2500.
    return static_cast<float>(WrappingSubtract(end, m_services->GetProvider<ITimeProvider>()->NowMillis()));
}

void PlayerBaseUtilityService::ListenForResourceChanges(const String& building, int level,
                                                        const OnItemChanged& callback) {
    Listen(GetBuildingUpgradeCost(building, level), callback);
}

// Looks the cost up again, so building, level and callback must be those given to
// ListenForResourceChanges; another level may name other items and leave the first subscriptions
// in place.
void PlayerBaseUtilityService::StopListeningForResourceChanges(const String& building, int level,
                                                               const OnItemChanged& callback) {
    StopListening(GetBuildingUpgradeCost(building, level), callback);
}

// A unit's BaseValue serves as its cost list.
void PlayerBaseUtilityService::ListenForResourceChanges(const UnitData& unit, const OnItemChanged& callback) {
    Listen(unit.BaseValue, callback);
}

void PlayerBaseUtilityService::StopListeningForResourceChanges(const UnitData& unit, const OnItemChanged& callback) {
    StopListening(unit.BaseValue, callback);
}

// Subscribes once for each item in the cost, so one callback can serve several items, and an empty
// cost subscribes to nothing.
void PlayerBaseUtilityService::Listen(const ItemAmounts& cost, const OnItemChanged& callback) {
    const EntityId inventory = m_localPlayerService->InventoryId();
    for (const auto& item : cost) m_inventoryService->SubscribeToItemAddOrRemove(inventory, item->Item, callback);
}

void PlayerBaseUtilityService::StopListening(const ItemAmounts& cost, const OnItemChanged& callback) {
    // The inventory id is read afresh, so the subscriptions are found only if the player's
    // inventory is still the one used in Listen.
    const EntityId inventory = m_localPlayerService->InventoryId();
    for (const auto& item : cost) m_inventoryService->UnsubscribeToItemAddOrRemove(inventory, item->Item, callback);
}

}  // namespace Brask
