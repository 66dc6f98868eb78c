#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/base/buildings/building_progress_watch.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/entity_model.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

class ILocalPlayerService;
class IProgressPointsService;
class ITimeProvider;
class RequirementModel;

/// One building of the local player's base, or a slot with the building that the player's faction would put there:
/// level, next level, the running upgrade with its timer and rush cost, what the next step costs and needs, and the
/// production. While it shows a building it keeps that building's progress processor in the entity store.
class BuildingModel : public EntityModel, public IStoreTimerModelContainer {
public:
    static constexpr int UNCONSTRUCTED_BUILDING_LEVEL = 0;
    static constexpr int UNCONSTRUCTED_BUILDING_NEXT_LEVEL = 1;
    static constexpr const char* BUTTON_UPGRADE_LABEL = "txt_btn_actionbuttons_upgradeBuilding";
    static constexpr const char* BUTTON_BUSY_LABEL = "txt_btn_actionbuttons_upgradeBuilding_Busy";
    static constexpr const char* BUTTON_CONSTRUCT_LABEL = "txt_btn_actionbuttons_build";
    /// Why a dim Upgrade, Build or Finish now does nothing: what is still needed, or missing to pay.
    static constexpr const char* REASON_NEEDS = "txt_building_reason_needs";
    static constexpr const char* REASON_NOT_ENOUGH = "txt_building_reason_not_enough";

    BuildingModel(IServiceContext& services, String name);

    /// Refreshes the upgrade state, for when another building starts or ends its upgrade.
    void UpdateModel() { UpdateProgress(); }
    /// The screen has sent an upgrade or a construction.
    void OnUpgradeStarted();
    /// Sends a rush that costs nothing; false leaves a paid rush to the screen.
    bool TryInstantRush();
    /// Sends the rush of the running upgrade, whatever it costs, and shows it as spinning; false without a building.
    /// The upgrade screen's "Rush" decides whether to ask first.
    bool SendRush();

    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override;
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override;
    void HandleInstantRush() override { TryInstantRush(); }

    bool DoesBuildingExist() const { return m_buildingEntity != nullptr; }
    bool CanConstruct() const { return m_buildingEntity == nullptr; }
    const Ref<RuntimeEntity>& BuildingEntity() const { return m_buildingEntity; }
    int CurrentLevel() const;
    int NextLevel() const { return CanUpgrade() ? CurrentLevel() + 1 : CurrentLevel(); }
    bool IsUpgrading() const;
    bool CanUpgrade() const;
    /// The building can be upgraded and the game takes upgrades: the first session takes none.
    bool OffersUpgrade() const;
    bool RequirementsMet() const;
    bool InstantRequirementMet() const;
    bool CanInstantUpgrade() const;
    /// Null without a building.
    Ref<ItemWithAmountData> InstantCost() const;
    int64_t UpgradeDurationMillis() const;
    float UpgradeDurationSeconds() const { return static_cast<float>(UpgradeDurationMillis()) / 1000.0f; }
    bool IsResourceGenerator() const;
    bool HideProductionBoost() const;
    /// Null when it produces nothing.
    String ResourceGenerated() const;
    const String& BuildingTemplateName() const { return m_buildingTemplateName; }
    const Ref<BuildingSlotDefinitionData>& SlotDefinitionData() const { return m_buildingSlotDefinitionData; }

    Event<> LevelChanged;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void ResetUnbound();
    void LookUpDefinitions(const Ref<RuntimeEntity>& entity);
    void UpdateProgress();
    void OnLevelChanged();
    void UpdateUpgrading();
    void UpdateIdle();
    void UpdateProduction(const Ref<BuildingResourceGeneratorEntryData>& current,
                          const Ref<BuildingResourceGeneratorEntryData>& next);
    void AddRows(bool withUpgradeInProgress);
    /// "Reason" and "HasReason": the first requirement row not met, else the first cost row, else the instant cost,
    /// as far as each keeps a button dim; nothing while the builders are busy, which the button says itself.
    void UpdateReason(bool upgradeDim, bool instantDim, bool busy);
    Ref<BuildingLevelEntryData> LevelEntry() const;
    EntityId InventoryId() const;

    Ref<IPlayerBaseUtilityService> m_baseUtilityService;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IProgressPointsService> m_progressPointsService;
    Ref<ITimeProvider> m_timeProvider;
    Ref<RuntimeEntity> m_buildingEntity;
    Ref<BuildingDefinitionData> m_buildingDefinitionData;
    String m_buildingTemplateName;
    Ref<BuildingSlotDefinitionData> m_buildingSlotDefinitionData;
    int m_currentLevel = -1;
    Ref<ItemWithAmountData> m_rushCostData;
    BuildingProgressWatch m_upgradeProcess;

    Ref<LongModel> m_durationModel = Add<LongModel>("Duration");
    Ref<BoundedTimerModel> m_timerModel = Add<BoundedTimerModel>("Timer");
    Ref<BoolModel> m_isUpgradingModel = Add<BoolModel>("IsUpgrading");
    Ref<IntModel> m_levelModel = Add<IntModel>("Level", -1);
    Ref<IntModel> m_nextLevelModel = Add<IntModel>("NextLevel", -1);
    Ref<BoolModel> m_showProducesModel = Add<BoolModel>("ShowProduces");
    Ref<LongModel> m_capacityModel = Add<LongModel>("Capacity");
    Ref<UIDisplayDataImageModel> m_productionIconModel = Add<UIDisplayDataImageModel>("ProductionIcon");
    Ref<FloatModel> m_currentProductionRateModel = Add<FloatModel>("CurrentProductionRate");
    Ref<FloatModel> m_nextProductionRateModel = Add<FloatModel>("NextProductionRate");
    Ref<StringModel> m_rateUnitModel = Add<StringModel>("RateUnit", "", true);
    Ref<BoolModel> m_hasInstantCostModel = Add<BoolModel>("HasInstantCost");
    Ref<BoolModel> m_rushModel = Add<BoolModel>("Rush");
    Ref<RequirementModel> m_instantModel;
    Ref<LongModel> m_rushCostModel = Add<LongModel>("RushCost");
    Ref<BoolModel> m_freeRushModel = Add<BoolModel>("FreeRush");
    Ref<ListModelCollection> m_itemsModel = Add<ListModelCollection>("Items");
    Ref<BoolModel> m_existsModel = Add<BoolModel>("Exists");
    Ref<StringModel> m_buttonTextModel = Add<StringModel>("ButtonText", "", true);
    Ref<BoolModel> m_showInfoModel = Add<BoolModel>("ShowInfo");
    Ref<BoolModel> m_upgradeModel = Add<BoolModel>("Upgrade");
    Ref<StringModel> m_reasonModel = Add<StringModel>("Reason", "");
    Ref<BoolModel> m_hasReasonModel = Add<BoolModel>("HasReason");
};

/// An empty slot as its HUD shows it: the requirements that unlock it.
class BuildingSlotModel : public EntityModel {
public:
    BuildingSlotModel(IServiceContext& services, String name);

    /// False while unbound, or while any building of the base upgrades.
    bool RequirementsMet() const;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void UpdateRows();

    Ref<IPlayerBaseUtilityService> m_baseUtilityService;
    Ref<ListModelCollection> m_upgradeList = Add<ListModelCollection>("Items");
    Ref<BuildingSlotDefinitionData> m_buildingSlotDefinitionData;
};

}  // namespace Brask
