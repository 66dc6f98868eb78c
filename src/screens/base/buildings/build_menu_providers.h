#pragma once

#include "contracts/screens/i_purchase_building_requirements_data_provider.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "services/game/player/player_base_utility_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class BuildingActionInfoModel;
class BuildingRequirementsModel;
class IRequirementsService;
class LocalPlayerBuildingConstructionProcessor;

/// One building that the player may construct: its cost, construction time, count against capacity, and whether it
/// can be bought now.
class PurchasableBuildingModel : public NamedModelCollection {
public:
    static constexpr const char* BUTTON_PURCHASE_LABEL = "txt_btn_actionbuttons_purchaseBuilding";
    static constexpr const char* BUTTON_BUSY_LABEL = "txt_btn_actionbuttons_purchaseBuilding_Busy";
    static constexpr const char* SLAB_DESCRIPTION = "Building slab.";
    /// Why "Build" is dim, when the button's own text does not say it.
    static constexpr const char* REASON_REQUIREMENTS = "txt_building_reason_requirements";
    static constexpr const char* REASON_CAPACITY = "txt_building_reason_capacity";
    static constexpr const char* REASON_COST = "txt_building_reason_cost";

    PurchasableBuildingModel(String collectionName, const Ref<Brask::BuildingDefinition>& buildingDefinition,
                             IServiceContext& services);

    const Ref<Brask::BuildingDefinition>& BuildingDefinition() const { return m_buildingDefinition; }
    void SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition);
    String BuildingTemplate() const;
    /// How long its construction would take from now, in whole seconds; 0 without a level to build.
    int64_t ConstructionSeconds() const;
    void UpdateModel();
    void ToggleInfo();

    /// Every requirement of the level holds, and either there is no room left or the player can pay.
    static bool CheckRequirementsMet(const IPlayerBaseUtilityService& baseUtility,
                                     const IRequirementsService& requirementsService,
                                     const BuildingLevelEntryData& levelData, const String& buildingTemplateName);

private:
    Ref<Brask::BuildingDefinition> m_buildingDefinition;
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_nameModel = Add<StringModel>("Name", "", true);
    Ref<StringModel> m_descriptionModel = Add<StringModel>("Description", "", true);
    Ref<UIDisplayDataImageModel> m_imageModel = Add<UIDisplayDataImageModel>("Image");
    Ref<LongModel> m_amountModel = Add<LongModel>("Amount", -1);
    Ref<LongModel> m_capacityModel = Add<LongModel>("Capacity", -1);
    Ref<BoolModel> m_canAffordModel = Add<BoolModel>("CanAfford");
    Ref<BoolModel> m_hasCapacityForModel = Add<BoolModel>("HasCapacityFor");
    Ref<BoolModel> m_showInfoModel = Add<BoolModel>("ShowInfo");
    Ref<BoolModel> m_showInfoButtonModel = Add<BoolModel>("ShowInfoButton");
    Ref<ListModelCollection> m_costModel = Add<ListModelCollection>("Cost");
    Ref<StringModel> m_timeModel = Add<StringModel>("Time");
    Ref<BoolModel> m_requirementMetModel = Add<BoolModel>("RequirementMet");
    Ref<StringModel> m_buttonTextModel = Add<StringModel>("ButtonText", "", true);
    /// A localization id, or empty while the building can be bought or the builders are busy.
    Ref<StringModel> m_reasonModel = Add<StringModel>("Reason", "", true);
    Ref<BoolModel> m_hasReasonModel = Add<BoolModel>("HasReason");
    Ref<BuildingActionInfoModel> m_actionDataModel;
};

/// The build menu of the selected slot: the buildings that the player's faction may put there.
class PurchaseBuildingsMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    int SlotID = 0;

protected:
    /// Takes every action: an entry's by its handlers, any other by doing nothing.
    bool HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model, std::string_view actionName,
                                  const Values& actionParams) override;

private:
    void OnDispose() override;
    // On an entry of the menu.
    void Purchase(const Ref<ModelBase>& model);
    /// Pans the base to the slot, so that the building placed there and the countdown that starts with it show in
    /// the middle of the screen, clear of the HUD, rather than wherever the slot lay.
    void TurnTheBaseToTheSlot() const;
    void OpenRequirements(const Ref<ModelBase>& model);
    void ToggleInfo(const Ref<ModelBase>& model);
    void RefreshEntries();

    Ref<ListModelCollection> m_listModelCollection;
    Ref<LocalPlayerBuildingConstructionProcessor> m_localPlayerBuildingUpgradeProcessor;
};

/// The requirement panel of one building: the building beside the requirement and cost lines of its construction.
class PurchaseBuildingRequirementsDataProvider final : public BraskUIDataProviderBase,
                                                       public IPurchaseBuildingRequirementsDataProvider {
public:
    void Initialize(IServiceContext& services) override;

    const Ref<Brask::BuildingDefinition>& BuildingDefinition() const override { return m_buildingDefinition; }
    void SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition) override;
    const Ref<Brask::BuildingSlotData>& BuildingSlotData() const override { return m_slotData; }
    void SetBuildingSlotData(const Ref<Brask::BuildingSlotData>& slotData) override;

protected:
    /// Only its handlers: the models' own handling takes nothing here.
    bool HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model, std::string_view actionName,
                                  const Values& actionParams) override;

private:
    void OnDispose() override;
    void Purchase();
    void ToggleInfo();
    // On a requirement's line.
    void GetMore(const Ref<ModelBase>& model);
    void GoToRequirement(const Ref<ModelBase>& model);
    void Refresh();
    void OnRequirementsModified();

    Ref<PurchasableBuildingModel> m_buildingModel;
    Ref<NamedModelCollection> m_buildingUpgradeModel;
    Ref<BuildingRequirementsModel> m_requirementsModel;
    Ref<Brask::BuildingSlotData> m_slotData;
    Ref<Brask::BuildingDefinition> m_buildingDefinition;
};

}  // namespace Brask
