#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

class BuildingDefinition;
class ICapacityService;
class IDefinitionDatabase;
class ILocalPlayerService;
template <class T>
class EntityCacheProcessor;

/// Answers every question about the local player's base from its entities, the definitions and the faction's
/// configuration. Missing data gives null, false, 0, an empty list or `Unknown`. Buildings and units go by template
/// name. Entry L of a level table is the step from level L to L + 1. Lives for one stay in the game state.
class PlayerBaseUtilityService final : public Disposable {
public:
    using Building = Ref<RuntimeEntity>;

    static constexpr BuildingType HEADQUARTERS = BuildingType::Headquarters;
    static constexpr BuildingType VAULT = BuildingType::Vault;
    static constexpr BuildingType HANGAR = BuildingType::Hangar;
    static constexpr BuildingType RESEARCH = BuildingType::ResearchLab;
    static constexpr BuildingType FLAGSHIP_DOCK = BuildingType::FlagshipPlatform;
    static constexpr BuildingType TECHSHOP = BuildingType::Materials;

    explicit PlayerBaseUtilityService(IServiceContext& services);

    // Where the base is.
    /// The scene that the base loads: the one put in its place, else the player's own.
    String GetPlayerBaseScene() const;
    /// A base scene that the base loads in place of the player's own until this is set back to null, as the
    /// performance tests measure each kind of base. It must hold what every base scene does: the camera rig and slots.
    void SetSceneInPlaceOfBase(const String& scene) { m_sceneInPlaceOfBase = scene; }
    Ref<RuntimeEntity> GetBaseSpaceNodeEntity() const;
    Ref<RuntimeEntity> GetBaseSectorNodeEntity() const;
    String GetBaseSpaceNodeTemplate() const;
    String GetBaseSectorNodeTemplate() const;

    // Slots. An open one is allowed by the headquarters' level; an available one can be built on now.
    EntityList GetAllBuildingSlots() const;
    int MaxNoOfSlots() const;
    bool IsSlotOpenAtLevel(int slotId, int headquartersLevel) const;
    int NumOpenSlotsAtLevel(int headquartersLevel) const;
    int OpenSlotCount() const { return NumOpenSlotsAtLevel(GetHeadquartersLevel()); }
    bool IsBuildingSlotLocked(int slotId) const;
    bool IsBuildingSlotDisabled(int slotId) const;
    Building GetBuildingInSlot(int slotId) const;
    bool IsBuildingSlotFilled(int slotId) const { return GetBuildingInSlot(slotId) != nullptr; }
    bool IsBuildingSlotAvailable(int slotId) const;
    /// -1 for an entity that is no building.
    int GetBuildingSlotId(const Building& building) const;
    Ref<BuildingSlotDefinitionData> GetBuildingSlotDefinitionData(int slotId) const;
    bool DoesSlotSupportBuilding(int slotId, const String& building) const {
        return Contains(BuildingsOfSlot(slotId), building);
    }
    bool DoesSlotSupportMultipleBuildingTypes(int slotId) const { return BuildingsOfSlot(slotId).size() > 1; }
    bool DoesSlotSupportBuildingType(int slotId, BuildingType type) const;
    Ref<BuildingSlotDefinitionData> GetAvailableSlotThatSupportsBuildingType(BuildingType type) const;
    bool DoesAnyAvailableSlotSupportBuildingType(BuildingType type) const;
    bool CanBuildingMoveToSlot(int slotId, const Building& building) const;
    bool CanBuildingMoveToAnySlot(const Building& building) const;
    /// The building itself, or the one in a selected slot.
    Building GetBuildingEntityFromSelection(const Ref<RuntimeEntity>& selection) const;

    // Buildings, in order of arrival.
    EntityList GetAllBuildings() const;
    EntityList GetBuildingsByType(BuildingType type) const;
    int CurrentBuildingCount() const { return CountOf(GetAllBuildings()); }
    /// -1 for an entity that is no building.
    int GetBuildingLevel(const Building& building) const;
    /// The highest.
    int GetBuildingLevelByType(BuildingType type) const;
    int GetHeadquartersLevel() const { return GetBuildingLevelByType(HEADQUARTERS); }
    int GetResourceVaultLevel() const { return GetBuildingLevelByType(VAULT); }
    Building GetBuildingByType(BuildingType type) const;
    Building GetHighestCommandPointBuildingEntity() const;
    BuildingType GetBuildingType(const String& building) const;
    BuildingType GetBuildingType(const Building& building) const { return GetBuildingType(building->TemplateName()); }
    BuildingType GetTypeForBuilding(const String& building) const { return GetBuildingType(building); }
    bool BuildingOfType(const String& building, BuildingType type) const { return GetBuildingType(building) == type; }
    bool BuildingOfType(const Building& building, BuildingType type) const { return GetBuildingType(building) == type; }
    String GetTemplateNameForType(BuildingType type) const;

    // Definitions.
    Ref<BuildingDefinitionData> GetBuildingDefinitionData(const String& building) const;
    Ref<UIDisplayData> GetBuildingDisplayData(const String& building) const;
    Ref<UIDisplayData> GetBuildingDisplayDataByType(BuildingType type) const;
    Ref<BuildingActionInfoData> GetBuildingActionInfoData(const String& building) const;
    Ref<BuildingLevelTableData> GetBuildingLevelTableData(const Building& building) const;
    Ref<BuildingLevelTableData> GetBuildingLevelTableDataForBuilding(const String& building) const;
    Ref<BuildingLevelEntryData> GetBuildingLevelEntryData(const String& building, int level) const;
    Ref<BuildingLevelEntryData> GetBuildingLevelEntryData(const Building& building, int level) const;
    std::vector<String> GetBuildingRequirements(const Building& building, int level) const;
    Ref<BuildingItemCapacityTableData> GetBuildingCapacityTableData(const String& building) const;
    Ref<BuildingItemCapacityEntryData> GetBuildingCapacityEntryData(const String& building, int level) const;
    Ref<BuildingUnitRepairTableData> GetBuildingUnitRepairTableData(const String& building) const;
    Ref<BuildingUnitRepairEntryData> GetBuildingUnitRepairEntryData(const String& building, int level) const;
    Ref<BuildingUnitRepairEntryData> GetCurrentBuildingUnitRepairEntryData(const Building& building) const;
    Ref<BuildingUnitTrainerTableData> GetBuildingUnitTrainerTableData(const String& building) const;
    Ref<BuildingUnitTrainerEntryData> GetBuildingUnitTrainerEntryData(const String& building, int level) const;
    Ref<BuildingResourceGeneratorTableData> GetResourceGeneratorTable(const String& building) const;
    Ref<BuildingResourceGeneratorEntryData> GetResourceGeneratorEntry(const String& building, int level) const;

    // Costs and capacity.
    int64_t BuildingCount(const String& building) const;
    int64_t BuildingCapacity(const String& building) const;
    bool HasCapacityForMore(const String& building) const;
    bool CanAfford(const String& building, int level = 0) const;
    ItemAmounts GetBuildingUpgradeCost(const String& building, int level) const;
    /// The target level counts from 1.
    Ref<ItemWithAmountData> GetBuildingInstantUpgradeCost(const String& building, int targetLevel) const;
    bool CanPurchaseAndBuild(const String& building) const {
        return CanAfford(building) && HasCapacityForMore(building);
    }

    // What a building can do once it stands.
    bool CanTrainUnits(const Building& building) const { return IsBuilt(building, BuildingType::Shipyard); }
    bool CanRepairUnits(const Building& building) const { return IsBuilt(building, BuildingType::ShipRepair); }
    bool CanDestroyUnits(const Building& building) const { return IsBuilt(building, HANGAR); }
    bool CanCraftMaterials(const Building& building) const { return IsBuilt(building, TECHSHOP); }
    bool CanEquipUpgrades(const Building& building) const { return IsBuilt(building, FLAGSHIP_DOCK); }
    bool CanResearch(const Building& building) const;

    // Upgrades. Times are in milliseconds.
    bool HasUpgradeAvailable(const Building& building) const;
    bool UpgradeRequirementsMet(const Building& building, int level) const;
    bool UpgradeRequirementsMetAndCanAfford(const Building& building) const;
    void ProcessBuildingRequirements(const Building& building);
    void StopProcessingBuildingRequirements(const Building& building);
    bool BuildingIsUpgrading(const Building& building) const {
        return GetBuildingUpgradeStateData(building) != nullptr;
    }
    Ref<ProgressPointsStateData> GetBuildingUpgradeStateData(const Building& building) const;
    Building GetUpgradingBuildingEntity() const;
    bool IsAnyBuildingUpgrading() const { return GetUpgradingBuildingEntity() != nullptr; }
    bool CanAnyBuildingUpgrade() const;
    float GetBuildingUpgradeTime(const Building& building) const;
    /// Negative once the estimated end has passed.
    float GetBuildingUpgradeTimeRemaining(const Building& building) const;

    // Changes of the items that a building's level, or a unit, costs.
    void ListenForResourceChanges(const String& building, int level, const OnItemChanged& callback);
    void StopListeningForResourceChanges(const String& building, int level, const OnItemChanged& callback);
    void ListenForResourceChanges(const UnitData& unit, const OnItemChanged& callback);
    void StopListeningForResourceChanges(const UnitData& unit, const OnItemChanged& callback);

private:
    void OnDispose() override;
    template <class Table>
    Ref<Table> TableOf(const String& building, String BuildingDefinitionData::* tableName) const;
    std::vector<String> BuildingsOfSlot(int slotId) const;
    static BuildingType GetBuildingTypeFromDefData(const Ref<BuildingDefinitionData>& definition);
    bool HeadquartersMeetsRequirement(int headquartersLevel, const std::vector<String>& requirements) const;
    bool IsBuilt(const Building& building, BuildingType type) const;
    void Listen(const ItemAmounts& cost, const OnItemChanged& callback);
    void StopListening(const ItemAmounts& cost, const OnItemChanged& callback);

    WeakRef<IServiceContext> m_services;
    Ref<ICapacityService> m_capacityService;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IInventoryService> m_inventoryService;
    Ref<IDefinitionDatabase> m_definitions;
    Ref<EntityCacheProcessor<BuildingInstanceData>> m_buildings;
    Ref<EntityCacheProcessor<BuildingSlotDefinitionData>> m_slots;
    String m_sceneInPlaceOfBase;
};

/// The name that the service is registered under. It has this one implementation.
using IPlayerBaseUtilityService = PlayerBaseUtilityService;

}  // namespace Brask
