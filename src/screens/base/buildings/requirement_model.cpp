/*
 * Builds the rows that tell what a building level or slot demands, and keeps each row's met state
 * current. BuildingRequirementsModel looks up the level entry or slot and fills one
 * RequirementModel per title, cost and requirement, reusing rows it already has. A cost row
 * listens to the player's inventory, a requirement row to status events, and both raise Modified,
 * which the list is bound to. A row must drop its listeners before its data changes, because
 * removal needs the old item and requirement name. The small collections at the end hold header,
 * progress and unlock entries.
 */
#include "screens/base/buildings/requirement_model.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/service_context.h"
#include "screens/base/buildings/store_links.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"

namespace Brask {

using Kind = RequirementModel::UpgradeRequirementTypes;

RequirementModel::RequirementModel(String name, IServiceContext& services)
    : ModelBase(std::move(name)), m_services(&services) {
    // The row answers GetMore itself. Its Goto is handled by the screen, which receives the row
    // and asks it for GotoLink.
    HandleAction("GetMore", Bind(this, &RequirementModel::GetMore));
}

void RequirementModel::UpdateData(const RequirementModelData& data) {
    // Must come before the fields are overwritten: RemoveListeners passes m_requirement to the
    // service, and after the copy it would release the new requirement instead of the old one.
    RemoveListeners();
    m_reqType = data.requirementType;
    m_runtimeEntity = data.localPlayerEntity;
    m_itemData = data.itemData;
    m_title = data.title;
    m_requirement = data.requirement;
    m_targetEntity = data.targetEntity;
    m_targetEntityType = data.targetEntityType;
    Initialize();
    // Comes after Initialize, which reads the cost and the owned amount that are compared here.
    RefreshAmountModels();
}

// Swaps only the item and its cost. The kind of row, the player and the target stay as the last
// UpdateData left them.
void RequirementModel::SetItemWithAmountData(const Ref<CostItem>& itemData) {
    RemoveListeners();
    m_itemData = itemData;
    Initialize();
    RefreshAmountModels();
}

void RequirementModel::UpdateAmount(int64_t amount) {
    // Shows an amount given from outside. On a cost row it lasts until the next inventory change,
    // which writes the counted amount over it.
    m_amount = amount;
    RefreshAmountModels();
}

// Releases the listeners, the item and the player but keeps the target entity, which only
// OnDispose drops. UpdateData can fill the row again afterwards.
void RequirementModel::Deinitialize() {
    RemoveListeners();
    m_itemData = nullptr;
    m_runtimeEntity = nullptr;
}

String RequirementModel::GotoLink() const {
    const auto services = m_services.Lock();
    // An empty link also tells the screen's Goto to have one generated.
    if (!services || m_requirement.IsNullOrEmpty()) return "";
    return services->GetProvider<IRequirementsService>()->GetGotoLink(m_requirement);
}

void RequirementModel::GetMore() {
    const auto services = m_services.Lock();
    // Rows without an item, such as titles and plain requirements, have nothing to open the store
    // for.
    if (!services || !m_itemData) return;
    StoreLinks::OpenForRequiredResource(*services, m_targetEntity, m_targetEntityType, m_cost, m_itemData->Item);
}

void RequirementModel::OnDispose() {
    RemoveListeners();
    m_itemData = nullptr;
    m_runtimeEntity = nullptr;
    m_targetEntity = nullptr;
    ModelBase::OnDispose();
}

void RequirementModel::Initialize() {
    if (m_reqType == Kind::Cost || m_reqType == Kind::Requirement) m_isRequirementModel->SetValue(true);
    if (m_reqType == Kind::Title) m_isTitle->SetValue(true);
    switch (m_reqType) {
        case Kind::Title: m_nameModel->SetValue(m_title); break;
        case Kind::Requirement: InitializeRequirement(); break;
        case Kind::Cost: InitializeCost(); break;
    }
}

void RequirementModel::InitializeRequirement() {
    const auto services = m_services.Lock();
    if (!services) return;
    const auto requirements = services->GetProvider<IRequirementsService>();
    const auto faction = services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    const auto display = requirements->GetRequirementDisplayData(m_requirement);
    const auto fields = display ? display->UIDisplayFields : nullptr;
    m_nameModel->SetValue(UIDisplayDataExtension::GetFactionSpecificDisplayName(fields, faction));
    m_requirementDescription->SetValue(UIDisplayDataExtension::GetFactionSpecificDescription(fields, faction));
    String image;
    // The requirement's own picture wins if its default image has a name; otherwise the picture of
    // its rule is used, if there is one.
    if (fields && UIDisplayFieldsDataExtension::TryGetImageName(*fields, UIImageType::Default, image) &&
        !image.IsNullOrEmpty()) {
        m_imageModel->SetValues(display);
    } else if (const auto rule = requirements->GetRequirementRuleDisplayData(m_requirement)) {
        m_imageModel->SetValues(rule);
    }
    const bool met = requirements->ProcessRequirement(m_requirement);
    // Marks that ProcessRequirement has been called, so that RemoveListeners knows to pair it with
    // RemoveProcessRequirement.
    m_watchingRequirement = true;
    // The first state is stored without raising Modified; only later status events raise it.
    m_requirementMet = met;
    m_requirementMetModel->SetValue(met);
    // The button shows only while the requirement is unmet. The flags below choose its face: Goto
    // here, GetMore with a cost on a cost row.
    m_showButton->SetValue(!met);
    m_showGoto->SetValue(true);
    m_showGetMore->SetValue(false);
    m_showCost->SetValue(false);
    services->EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
        Brask::Bind(this, &RequirementModel::OnRequirementStatusChanged));
}

void RequirementModel::InitializeCost() {
    if (!m_itemData) return;
    const auto services = m_services.Lock();
    if (!services) return;
    m_cost = m_itemData->Amount;
    m_costModel->SetValue(m_cost);
    m_showGoto->SetValue(false);
    m_showCost->SetValue(true);
    m_showGetMore->SetValue(true);
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto definition = database->TryGetDefinition(m_itemData->Item);
    // Thrown before the subscription, while m_inventoryService is still null, so a later
    // RemoveListeners has no inventory listener to undo.
    if (!definition) throw Error("Failed to find item: " + m_itemData->Item.Str());
    const auto display = definition->Current<UIDisplayData>();
    m_imageModel->SetValues(display);
    m_nameModel->SetValue(display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String(""));
    const auto inventory = services->GetProvider<IInventoryService>();
    // Inventory id and item are stored because unsubscribing needs the same pair, even if the
    // player entity or m_itemData has been replaced by then.
    m_subscribedInventory = InventoryId();
    m_subscribedItem = m_itemData->Item;
    // The present count is read here since the subscription reports only later changes.
    m_amount = inventory->GetItemCount(m_subscribedInventory, m_subscribedItem.View());
    inventory->SubscribeToItemAddOrRemove(m_subscribedInventory, m_subscribedItem,
                                          Brask::Bind(this, &RequirementModel::OnItemChanged));
    // Set last: a non-null service means that the subscription exists.
    m_inventoryService = inventory;
}

EntityId RequirementModel::InventoryId() const {
    // Without a player entity or its internal data the id is empty.
    const auto internal = m_runtimeEntity ? m_runtimeEntity->Current<PlayerInternalUpdateData>() : nullptr;
    return internal ? internal->Inventory.EntityId() : EntityId();
}

void RequirementModel::RemoveListeners() {
    // Each exchange clears its marker as it is read, so repeated calls, as from Deinitialize and
    // then OnDispose, remove each listener once.
    if (const auto inventory = std::exchange(m_inventoryService, nullptr)) {
        inventory->UnsubscribeToItemAddOrRemove(m_subscribedInventory, m_subscribedItem,
                                                Brask::Bind(this, &RequirementModel::OnItemChanged));
    }
    if (std::exchange(m_watchingRequirement, false)) {
        if (const auto services = m_services.Lock()) {
            services->EventDispatcher()->RemoveListener<RequirementStatusChangeEvent>(
                Brask::Bind(this, &RequirementModel::OnRequirementStatusChanged));
            // The requirements service may already be gone during shutdown, hence the lookup that
            // tolerates its absence.
            if (const auto requirements = services->TryGetServiceProvider<IRequirementsService>())
                requirements->RemoveProcessRequirement(m_requirement);
        }
    }
}

void RequirementModel::RefreshAmountModels() {
    m_amountModel->SetValue(m_amount);
    // Only a cost is judged by amount. The other kinds just pass the number on, and a
    // requirement's state comes from its events.
    if (m_reqType != Kind::Cost) return;
    const bool met = m_amount >= m_cost;
    m_requirementMetModel->SetValue(met);
    m_showButton->SetValue(!met);
    // Modified is raised only when the state flips. With a cost of 500, going from 300 to 500
    // raises it once, and going on to 650 raises nothing, though the shown amount changes each
    // time.
    if (met == m_requirementMet) return;
    m_requirementMet = met;
    Modified.Raise();
}

void RequirementModel::OnItemChanged(const Ref<RuntimeEntity>& itemEntity) {
    const auto stack = itemEntity ? itemEntity->Current<ItemStackData>() : nullptr;
    // A null entity or one without a stack means that the player has none left.
    m_amount = stack ? stack->Count : 0;
    RefreshAmountModels();
}

void RequirementModel::OnRequirementStatusChanged(const RequirementStatusChangeEvent& event) {
    // The dispatcher sends the events of all requirements to every listening row, so each row
    // picks out its own by name.
    if (event.RequirementName != m_requirement) return;
    m_requirementMet = event.Status;
    m_requirementMetModel->SetValue(event.Status);
    m_showButton->SetValue(!event.Status);
    Modified.Raise();
}

BuildingRequirementsModel::BuildingRequirementsModel(String collectionName, String buildingTemplate, int level,
                                                     IServiceContext& services)
    : ListModelCollection(std::move(collectionName)),
      m_services(&services),
      m_buildingTemplate(std::move(buildingTemplate)),
      m_level(level) {
    // The rows exist as soon as the constructor returns; Set and SetSlot refill them later.
    UpdateModel();
}

void BuildingRequirementsModel::Set(String buildingTemplate, int level) {
    m_buildingTemplate = std::move(buildingTemplate);
    m_level = level;
    UpdateModel();
}

void BuildingRequirementsModel::SetSlot(const Ref<BuildingSlotData>& slotData) {
    // The slot counts only when no level entry is found for the template, so setting it may leave
    // the rows as they are.
    m_slotData = slotData;
    UpdateModel();
}

Ref<RequirementModel> BuildingRequirementsModel::GetModel(int index) {
    // Callers ask for indexes in rising order without gaps, so a new row lands exactly at the
    // index asked for.
    if (index >= Count()) {
        auto row = Make<RequirementModel>("", *m_services.Lock());
        Add(row);
        return row;
    }
    auto row = Item(index).CastTo<RequirementModel>();
    // The list stops listening before a reused row is refilled. Otherwise a cost that flips
    // between met and unmet during UpdateData would reach OnRowModified in the middle of the
    // rebuild.
    row->Modified.Remove(Brask::Bind(this, &BuildingRequirementsModel::OnRowModified));
    return row;
}

void BuildingRequirementsModel::UpdateModel() {
    // GetModel dereferences the same weak reference without a check. It relies on this test and on
    // the strong reference held here until the rebuild ends.
    const auto services = m_services.Lock();
    if (!services) return;
    const auto player = services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    Ref<BuildingLevelEntryData> entry;
    if (!m_buildingTemplate.IsNullOrEmpty())
        entry =
            services->GetProvider<IPlayerBaseUtilityService>()->GetBuildingLevelEntryData(m_buildingTemplate, m_level);
    // Counts the rows in use; any beyond it are cut from the end. If six rows existed and a title,
    // two costs and one requirement are needed, rows is 4 and the last two go. With neither entry
    // nor slot it stays 0 and the list empties.
    int rows = 0;
    if (entry) {
        rows = SetUpBuildingRequirements(*entry, player);
    } else if (m_slotData) {
        rows = SetUpSlotRequirements(*m_slotData, player);
    }
    while (Count() > rows) RemoveAt(Count() - 1);
}

int BuildingRequirementsModel::SetUpBuildingRequirements(const BuildingLevelEntryData& entry,
                                                         const Ref<RuntimeEntity>& player) {
    int n = 0;
    // The title appears only if something follows it, so a level without costs or requirements
    // gives no rows at all.
    if (!entry.Cost.empty() || !entry.Requirements.empty()) {
        GetModel(n++)->UpdateData(
            {.requirementType = RequirementModel::UpgradeRequirementTypes::Title, .title = TITLE});
    }
    for (const auto& cost : entry.Cost) {
        const auto row = GetModel(n++);
        row->UpdateData({.requirementType = RequirementModel::UpgradeRequirementTypes::Cost,
                         .localPlayerEntity = player,
                         .itemData = cost});
        // Bound after UpdateData, so filling the row is not reported as a change.
        row->Modified.Add(Brask::Bind(this, &BuildingRequirementsModel::OnRowModified));
    }
    // Requirement rows continue where the costs ended: a title and two costs leave n at 3.
    return AddRequirementRows(entry.Requirements, n, player);
}

int BuildingRequirementsModel::SetUpSlotRequirements(const BuildingSlotData& slot, const Ref<RuntimeEntity>& player) {
    int n = 0;
    // A slot has requirements but no costs here, so its rows are a title and the requirements.
    if (!slot.Requirements.empty()) {
        GetModel(n++)->UpdateData(
            {.requirementType = RequirementModel::UpgradeRequirementTypes::Title, .title = TITLE});
    }
    return AddRequirementRows(slot.Requirements, n, player);
}

int BuildingRequirementsModel::AddRequirementRows(const std::vector<String>& requirements, int index,
                                                  const Ref<RuntimeEntity>& player) {
    for (const auto& requirement : requirements) {
        const auto row = GetModel(index++);
        row->UpdateData({.requirementType = RequirementModel::UpgradeRequirementTypes::Requirement,
                         .localPlayerEntity = player,
                         .requirement = requirement});
        row->Modified.Add(Brask::Bind(this, &BuildingRequirementsModel::OnRowModified));
    }
    // One past the last row filled, which is also the total number of rows: starting at 3 with two
    // requirements gives 5.
    return index;
}

void BuildingRequirementsModel::OnDispose() {
    // Rows are shared references and may outlive the list, so its handler is taken off each of
    // them before the base class disposes.
    for (const auto& row : GetIndexedModels()) {
        if (const auto requirement = row.As<RequirementModel>())
            requirement->Modified.Remove(Brask::Bind(this, &BuildingRequirementsModel::OnRowModified));
    }
    m_slotData = nullptr;
    ListModelCollection::OnDispose();
}

// Adds nothing but its TemplateType, and DetailsHeaderModel differs from it only in that string.
RequirementHeaderModel::RequirementHeaderModel(String name) : NamedModelCollection(std::move(name)) {
    Add<StringModel>("TemplateType", "RequirementHeader");
}

DetailsHeaderModel::DetailsHeaderModel(String name) : NamedModelCollection(std::move(name)) {
    Add<StringModel>("TemplateType", "DetailsHeader");
}

UpgradeInProgressModel::UpgradeInProgressModel(String name, const Ref<UIDisplayData>& displayData)
    : NamedModelCollection(std::move(name)) {
    Add<StringModel>("TemplateType", "Upgrade");
    // The caller supplies the display data, so unlike BuildingUnlockModel this one needs no
    // services or definition lookup.
    Add<UIDisplayDataModel>("DisplayData", displayData);
}

BuildingUnlockModel::BuildingUnlockModel(String name, const String& itemTemplate, IServiceContext& services)
    : NamedModelCollection(std::move(name)) {
    m_templateTypeModel = Add<StringModel>("TemplateType", "Unlock");
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    // These three entries are added before the lookup, so they exist even for an empty or unknown
    // item template, with HasTiers false.
    m_hasShipTierModel = Add<BoolModel>("HasTiers", false);
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto definition = itemTemplate.IsNullOrEmpty() ? nullptr : database->TryGetDefinition(itemTemplate);
    if (!definition) return;
    m_displayDataModel->SetData(definition->Current<UIDisplayData>());
    // Only a unit gets the "Tier" entry, so HasTiers has to be checked before that name is used.
    if (const auto unit = definition->Current<UnitDefinitionData>()) {
        m_hasShipTierModel->SetValue(true);
        m_shipTierModel = Add<ShipTierModel>("Tier", services);
        // A unit definition without its Unit passes an empty tier name.
        m_shipTierModel->SetDataFromTierName(unit->Unit ? unit->Unit->Tier : String());
    }
}

}  // namespace Brask
