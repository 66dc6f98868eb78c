#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/runtime_entity.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class IInventoryService;
class IServiceContext;
class RequirementStatusChangeEvent;
class ShipTierModel;
class UIDisplayDataModel;

/// What one requirement row shows; a caller fills the fields that its kind uses.
struct RequirementModelData;
using CostItem = ItemWithAmountData;

/// One row of a requirement list: a title, an item to pay with its owned amount, or a named player requirement with its
/// met state. Cost and requirement rows follow the inventory and the requirements service while they exist, and raise
/// `Modified` when their met state flips.
class RequirementModel : public ModelBase {
public:
    enum class UpgradeRequirementTypes : int32_t { Cost = 0, Requirement = 1, Title = 2 };
    using RequirementMetDelegate = Delegate<void()>;

    static constexpr const char* TEMPLATE_TYPE = "Requirement";
    static constexpr const char* GET_MORE_ACTION = "GetMore";

    RequirementModel(String name, IServiceContext& services);

    /// Drops the listeners of the previous data, then sets the row up for the new data.
    void UpdateData(const RequirementModelData& data);
    /// Another item to pay; kind, player and target stay.
    void SetItemWithAmountData(const Ref<CostItem>& itemData);
    void UpdateAmount(int64_t amount);
    void Deinitialize();

    bool RequirementMet() const { return m_requirementMet; }
    const String& RequirementName() const { return m_requirement; }
    /// What the row is called, as a text id or as text: the requirement's or the item's display name.
    String DisplayName() const { return m_nameModel->AsString(); }
    /// Where the requirement can be met; empty when the requirements service knows no link.
    String GotoLink() const;
    const Ref<CostItem>& ItemWithAmountData() const { return m_itemData; }
    UpgradeRequirementTypes RequirementType() const { return m_reqType; }

    Event<> Modified;

protected:
    void OnDispose() override;

private:
    void GetMore();
    void Initialize();
    void InitializeRequirement();
    void InitializeCost();
    void RemoveListeners();
    void RefreshAmountModels();
    void OnItemChanged(const Ref<RuntimeEntity>& itemEntity);
    void OnRequirementStatusChanged(const RequirementStatusChangeEvent& event);
    EntityId InventoryId() const;

    WeakRef<IServiceContext> m_services;
    Ref<LongModel> m_amountModel = Add<LongModel>("Amount");
    Ref<BoolModel> m_requirementMetModel = Add<BoolModel>("CanAfford");
    Ref<StringModel> m_nameModel = Add<StringModel>("Name", "", true);
    Ref<LongModel> m_costModel = Add<LongModel>("Cost");
    Ref<UIDisplayDataImageModel> m_imageModel = Add<UIDisplayDataImageModel>("Image");
    Ref<BoolModel> m_isRequirementModel = Add<BoolModel>("IsRequirement");
    Ref<BoolModel> m_isTitle = Add<BoolModel>("IsTitle");
    Ref<BoolModel> m_showButton = Add<BoolModel>("ShowButton");
    Ref<BoolModel> m_showGetMore = Add<BoolModel>("ShowGetMore");
    Ref<BoolModel> m_showGoto = Add<BoolModel>("ShowGoto");
    Ref<BoolModel> m_showCost = Add<BoolModel>("ShowCost");
    Ref<StringModel> m_requirementDescription = Add<StringModel>("Description", "", true);
    Ref<StringModel> m_templateTypeModel = Add<StringModel>("TemplateType", TEMPLATE_TYPE);
    int64_t m_cost = 0;
    int64_t m_amount = 0;
    String m_requirement;
    String m_title;
    bool m_requirementMet = false;
    Ref<CostItem> m_itemData;
    Ref<RuntimeEntity> m_runtimeEntity;
    UpgradeRequirementTypes m_reqType = UpgradeRequirementTypes::Cost;
    /// Set only while the row follows an inventory item.
    Ref<IInventoryService> m_inventoryService;
    EntityId m_subscribedInventory;
    String m_subscribedItem;
    /// Set only while the row watches a requirement.
    bool m_watchingRequirement = false;
    Ref<RuntimeEntity> m_targetEntity;
    ConsumableTargetEntityType m_targetEntityType = ConsumableTargetEntityType::Commander;
};

struct RequirementModelData {
    RequirementModel::UpgradeRequirementTypes requirementType = RequirementModel::UpgradeRequirementTypes::Cost;
    Ref<RuntimeEntity> localPlayerEntity;
    Ref<ItemWithAmountData> itemData;
    String title;
    String requirement;
    Ref<RuntimeEntity> targetEntity;
    ConsumableTargetEntityType targetEntityType = ConsumableTargetEntityType::Commander;
};

/// The rows that a building level or a building slot needs: a title, then one row for each cost item and one for each
/// requirement. Rows are reused in place on a rebuild, and `Modified` tells when any of them flips.
class BuildingRequirementsModel : public ListModelCollection {
public:
    static constexpr const char* TITLE = "Upgrade Requirements";

    BuildingRequirementsModel(String collectionName, String buildingTemplate, int level, IServiceContext& services);

    void Set(String buildingTemplate, int level);
    void SetSlot(const Ref<BuildingSlotData>& slotData);
    /// The row at the index, made and appended when the index is past the end.
    Ref<RequirementModel> GetModel(int index);
    using ListModelCollection::GetModel;

    Event<> Modified;

protected:
    void OnDispose() override;

private:
    void UpdateModel();
    int SetUpBuildingRequirements(const BuildingLevelEntryData& entry, const Ref<RuntimeEntity>& player);
    int SetUpSlotRequirements(const BuildingSlotData& slot, const Ref<RuntimeEntity>& player);
    int AddRequirementRows(const std::vector<String>& requirements, int index, const Ref<RuntimeEntity>& player);
    void OnRowModified() { Modified.Raise(); }

    WeakRef<IServiceContext> m_services;
    String m_buildingTemplate;
    Ref<BuildingSlotData> m_slotData;
    int m_level = -1;
};

/// A header row above the requirement rows of a list.
class RequirementHeaderModel : public NamedModelCollection {
public:
    explicit RequirementHeaderModel(String name);
};

/// A header row above the details of the next level.
class DetailsHeaderModel : public NamedModelCollection {
public:
    explicit DetailsHeaderModel(String name);
};

/// The row shown while another building upgrades.
class UpgradeInProgressModel : public NamedModelCollection {
public:
    UpgradeInProgressModel(String name, const Ref<UIDisplayData>& displayData);
};

/// A row naming what a level unlocks; a unit also shows its tier.
class BuildingUnlockModel : public NamedModelCollection {
public:
    BuildingUnlockModel(String name, const String& itemTemplate, IServiceContext& services);

private:
    Ref<StringModel> m_templateTypeModel;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<BoolModel> m_hasShipTierModel;
    Ref<ShipTierModel> m_shipTierModel;
};

}  // namespace Brask
