/*
 * Declares two HUD data providers that follow the same selection service, one for buildings and
 * one for building slots. Initialize creates the models and subscribes; OnDispose unsubscribes and
 * releases what was held. In between, private handlers move data from the selected entity into the
 * models, and the building provider also keeps its own level and level table to check upgrade
 * progress against.
 */
#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "screens/base/buildings/building_progress_watch.h"

namespace Brask {

class BuildingSlotModel;
class ICantinaService;
class IEntitySelectionService;
class LocalPlayerCommanderProcessor;
class UIDisplayDataModel;

/// The HUD of the selected building: what it can do, its level and production, and its info, upgrade, move and
/// destroy actions.
class SelectedBuildingDataProvider final : public BraskUIDataProviderBase {
public:
    // Both texts go to the popup as plain text, not as text ids like those of its buttons.
    static constexpr const char* DESTROY_TITLE = "Destroy Building Confirmation";
    static constexpr const char* DESTROY_MESSAGE = "Are you sure you wish to destroy this building?";

    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& selected);
    void SelectedBuildingChanged(const Ref<RuntimeEntity>& entity);
    void ClearSelection();
    void UpdateProduction(const Ref<RuntimeEntity>& building);
    void UpdateCommanderCount();
    void UpdateDeleteAction();
    void OnProgress();
    void OnLevelChanged();
    void StopFollowing();
    void ConfirmDestroy();
    void Destroy();

    // Parent of the models below, and the holder of the context values that enable or block the
    // view and delete actions.
    Ref<NamedModelCollection> m_model;
    Ref<BoolModel> m_isBuildingSelected, m_canTrainUnits, m_canRepairUnits, m_hasCommanders, m_showProduces,
        m_isMovable, m_showResearch, m_isBuffed, m_hasUpgrade, m_canAfford, m_canDestroy, m_isMaxLevel,
        m_canDestroyUnits, m_canCraft, m_canEquipUpgrades;
    Ref<LongModel> m_resourceCount;
    // Equal values mean that no further level is available. UpdateProduction uses both to look up
    // the rates.
    Ref<IntModel> m_level, m_nextLevel;
    Ref<FloatModel> m_totalProductionRate, m_currentProductionRate, m_nextProductionRate, m_increasingProductionRate;
    Ref<StringModel> m_rateUnit;
    Ref<LongModel> m_capacity, m_nextCapacity;
    Ref<IntModel> m_increasingCapacity;
    Ref<LongModel> m_numActionableCommanders;
    Ref<StringModel> m_resourceName, m_tags;
    Ref<ListModelCollection> m_specialActions;
    Ref<UIDisplayDataModel> m_displayData;

    // Kept after setup because OnDispose needs it to unsubscribe and Destroy uses it to clear the
    // selection.
    Ref<IEntitySelectionService> m_selectionService;
    Ref<IPlayerBaseUtilityService> m_baseUtilityService;
    Ref<RuntimeEntity> m_selectedEntity;
    // -1 while no building is shown; OnProgress uses it as an index into the level table.
    int m_currentLevel = -1;
    Ref<BuildingLevelTableData> m_buildingLevelTableData;
    // Runs from the end of SelectedBuildingChanged until StopFollowing.
    BuildingProgressWatch m_upgradeProcess;
    // Set only while a building with commanders is shown; non-null means that the commander
    // handler is subscribed.
    Ref<LocalPlayerCommanderProcessor> m_commanderProcessor;
    // Made anew for each selected building with commanders, since it is bound to that entity.
    Ref<ICantinaService> m_cantinaService;
};

/// The HUD of the selected empty slot: the requirements that unlock it, each with its way to be met.
class SelectedBuildingSlotDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    /// On a requirement's row.
    void GoToRequirement(const Ref<ModelBase>& model);
    void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& selected);
    void Show(const Ref<RuntimeEntity>& entity);

    // Made in Initialize and released on disposal; it holds null as its entity while no slot is
    // selected.
    Ref<BuildingSlotModel> m_buildingSlotModel;
    Ref<IEntitySelectionService> m_selectionService;
};

}  // namespace Brask
