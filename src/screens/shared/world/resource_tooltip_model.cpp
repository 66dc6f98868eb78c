/*
 * Fills the bindable values of a resource tooltip from the local player's inventory, buildings,
 * storage capacity and buffs. OnResourceUpdated does the main work; the constructor calls it once,
 * and a changed generation rate for this resource calls it again. It also swaps the list behind
 * the "Buff" proxy, and the proxy's change event leads to BuffsUpdated, which derives the two buff
 * flags. The consumable count stays outside that path and is computed when its model is asked for
 * by name.
 */
#include "screens/shared/world/resource_tooltip_model.h"

#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_tooltip_service.h"
#include "core/string.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "processors/player/item_processors.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/player_buff_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/ui/display_utils.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"

namespace Brask {
namespace {

// Used both to add the model and to recognise it in GetModel; the two must match or the count is
// never refreshed.
constexpr const char* ConsumableCountKey = "ConsumableInventoryCount";

}  // namespace

ResourceTooltipModel::ResourceTooltipModel(IServiceContext& services, String modelName,
                                           Ref<IEntityTemplate> resourceTemplate)
    : NamedModelCollection(std::move(modelName)), m_services(&services), m_template(std::move(resourceTemplate)) {
    HandleAction("GetResources", Bind(this, &ResourceTooltipModel::GetResources));
    m_resourceTitle = Add<StringModel>("Title", "");
    m_resourceImage = Add<UIDisplayDataImageModel>("Image");
    m_currentResourceAmount = Add<LongModel>("CapacityUsed", 0);
    m_currentResourceCapacity = Add<LongModel>("Capacity", 0);
    m_currentProductionRate = Add<FloatModel>("CurrentProductionRate", 0.0f);
    m_buffedRateIncrease = Add<FloatModel>("BuffedRateIncrease", 0.0f);
    m_totalProductionRate = Add<FloatModel>("TotalProductionRate", 0.0f);
    m_resourceRateUnit = Add<StringModel>("RateUnit", "");
    m_resourceRateUnit->SetRequiresLocalization(true);
    m_buttonText = Add<StringModel>("ButtonText", "txt_btn_actionbuttons_get_more");
    // The value is a text key rather than finished text, so the model has to be marked for
    // translation.
    m_buttonText->SetRequiresLocalization(true);
    // The proxy starts on the empty list, so a binding finds a list even when no player buffs can
    // be reached.
    m_buffList = AddModel(ProxyModel::Create("Buff", m_emptyBuffsModel));
    m_hasTemporaryBuff = Add<BoolModel>("HasTemporaryBuff", false);
    m_hasConsumableBuff = Add<BoolModel>("HasConsumableBuff", false);
    m_consumableInventoryCount = Add<LongModel>(ConsumableCountKey, 0);

    m_inventoryProcessor = services.EntityManager()->GetProcessor<ItemInventoryProcessor>();
    if (m_inventoryProcessor) {
        m_subscriptions.Add(m_inventoryProcessor->OnItemGenerationRateChange,
                            Bind(this, &ResourceTooltipModel::OnItemGenerationRateChange));
    }
    // Subscribed before the first refresh below, so that the list swap made there already reaches
    // BuffsUpdated.
    m_subscriptions.Add(m_buffList->PropertyChanged, Bind(this, &ResourceTooltipModel::BuffsUpdated));
    OnResourceUpdated(m_template);
}

Ref<ModelBase> ResourceTooltipModel::GetModel(std::string_view modelName) {
    // Refreshes the count at lookup, before the model is handed out. A binding that keeps the
    // model sees no newer count until someone looks it up again. After disposal only the plain
    // lookup remains.
    if (modelName == ConsumableCountKey && !IsDisposed()) UpdateConsumableInventoryCountModel();
    return NamedModelCollection::GetModel(modelName);
}

// Expects the template that the tooltip was made for: name, amount and display data come from the
// argument, while the building rate and the buff list are looked up through m_template.
void ResourceTooltipModel::OnResourceUpdated(const Ref<IEntityTemplate>& resourceTemplate) {
    const auto services = m_services.Lock();
    if (!services || !resourceTemplate) return;
    const String name = resourceTemplate->Name();
    // Every store item carries a tooltip; without a local player there is nothing to tell.
    const auto localPlayer = services->TryGetServiceProvider<ILocalPlayerService>();
    const auto inventoryService = services->TryGetServiceProvider<IInventoryService>();
    if (!localPlayer || !inventoryService) return;
    const EntityId inventory = localPlayer->InventoryId();
    const int64_t amount = inventoryService->GetItemCount(inventory, name.View());
    const float totalRate = inventoryService->GetItemGenerationRate(inventory, name.View());

    const auto display = resourceTemplate->Current<UIDisplayData>();
    const auto fields = display ? display->UIDisplayFields : nullptr;
    const auto localization = services->TryGetServiceProvider<ILocalizationService>();
    m_resourceTitle->SetValue(fields && localization ? localization->Translate(fields->DisplayName) : String(""));
    m_resourceImage->SetValues(display);

    const float baseRate = BuildingProductionRate();
    PointBuffListAtPlayerBuffs();

    // The part due to buffs is not looked up but derived as total minus base. With a base rate of
    // 0.5 and a total of 0.75 per second, 0.25 is passed on as the increase. All three calls write
    // the same unit model, so the unit of the last call is the one that stays.
    ResourceUtil::DisplayPerSecondAsPerHour(baseRate, *m_currentProductionRate, *m_resourceRateUnit);
    ResourceUtil::DisplayPerSecondAsPerHour(totalRate, *m_totalProductionRate, *m_resourceRateUnit);
    ResourceUtil::DisplayPerSecondAsPerHour(totalRate - baseRate, *m_buffedRateIncrease, *m_resourceRateUnit);

    const auto capacity = services->TryGetServiceProvider<ICapacityService>();
    // The capacity is stored under a name derived from the resource: "ore" is looked up as
    // "ore_capacity". Without the service it reads 0.
    m_currentResourceCapacity->SetValue(capacity ? capacity->GetTotalCapacity(inventory, (name + "_capacity").View())
                                                 : 0);
    m_currentResourceAmount->SetValue(amount);
}

// Sums the rates that the base's buildings have at their present levels, without buffs. Two
// matching buildings with rates 0.2 and 0.3 give 0.5. The services are used unchecked because the
// caller, OnResourceUpdated, holds them locked during the call.
float ResourceTooltipModel::BuildingProductionRate() const {
    const auto services = m_services.Lock();
    const auto base = services->TryGetServiceProvider<IPlayerBaseUtilityService>();
    if (!base) return 0.0f;
    float rate = 0.0f;
    for (const auto& building : base->GetAllBuildings()) {
        const auto entry = base->GetResourceGeneratorEntry(building->TemplateName(), base->GetBuildingLevel(building));
        // A building without a generator entry adds nothing, and neither does one that makes
        // another resource. The names are compared without regard to case.
        if (entry && EqualsIgnoreCase(entry->Resource, m_template->Name())) rate += entry->Rate;
    }
    return rate;
}

void ResourceTooltipModel::PointBuffListAtPlayerBuffs() {
    // Reset first, so that each early exit or missing link below leaves an empty list instead of
    // the buffs from the previous update.
    m_buffList->ChangeReferencedModel(m_emptyBuffsModel);
    const auto services = m_services.Lock();
    const auto shared = services->TryGetServiceProvider<ISharedModelService>();
    if (!shared) return;
    const EntityId player = services->GetProvider<ILocalPlayerService>()->LocalPlayerId();
    if (m_playerBuffs) {
        shared->GetEntityModelProxy<PlayerBuffModel>(player, m_playerBuffs);
    } else {
        m_playerBuffs = shared->GetEntityModelProxy<PlayerBuffModel>("PlayerBuffs", player);
    }
    // Walks from the player's buffs to the buff set, its "ProductionModifiers" and the list named
    // after this resource. Any step may yield null, which ends the walk.
    const auto buffs = m_playerBuffs->TryCastReferencedModel<PlayerBuffModel>();
    const auto buffSet = buffs ? buffs->BuffSet() : nullptr;
    const auto modifiers = buffSet ? buffSet->TryGetModel<NamedModelCollection>("ProductionModifiers") : nullptr;
    const auto list = modifiers ? modifiers->TryGetModel<ListModelCollection>(m_template->Name().View()) : nullptr;
    if (list) m_buffList->ChangeReferencedModel(list);
}

void ResourceTooltipModel::OnItemGenerationRateChange(const String& resource) {
    // The processor reports every resource through the same event, so changes of other resources
    // are filtered out here.
    if (m_template && resource == m_template->Name()) OnResourceUpdated(m_template);
}

void ResourceTooltipModel::UpdateConsumableInventoryCountModel() {
    const auto services = m_services.Lock();
    if (!services || !m_template) return;
    const auto localPlayer = services->TryGetServiceProvider<ILocalPlayerService>();
    const auto inventory = services->TryGetServiceProvider<IInventoryService>();
    if (!localPlayer || !inventory) return;
    m_consumableInventoryCount->SetValue(
        inventory->GetNumItemsOwnedInRewardConsumables(localPlayer->InventoryId(), m_template->Name().View()));
}

// Both flags are worked out afresh from the whole list, so they fall back to false when the list
// becomes empty. A single consumable buff with an expiry time sets both, while a permanent buff
// from another source sets neither.
void ResourceTooltipModel::BuffsUpdated(const PropertyChangedEventArgs&) {
    bool temporary = false;
    bool consumable = false;
    if (const auto list = m_buffList->TryCastReferencedModel<ListModelCollection>()) {
        for (int i = 0; i < list->Count(); ++i) {
            const auto stat = list->Item(i).As<BuffStatModel>();
            if (!stat) continue;
            consumable = consumable || stat->Source() == BuffSource::CONSUMABLE;
            temporary = temporary || stat->HasExpiryTime();
        }
    }
    m_hasTemporaryBuff->SetValue(temporary);
    m_hasConsumableBuff->SetValue(consumable);
}

void ResourceTooltipModel::GetResources() {
    const auto services = m_services.Lock();
    if (!services || !m_template) return;
    const auto navigation = services->GetProvider<INavigationService>();
    const auto item = m_template->Current<ItemDefinitionData>();
    // Premium currency has a store of its own; every other item type, and a template without item
    // data, goes to the inventory store narrowed to this resource.
    if (item && item->ItemType == ItemType::PremiumCurrency) {
        navigation->HandleNavigationRequest(String("open_crystal_store"));
    } else {
        auto store = Make<InventoryStoreData>();
        store->Category = StoreConstants::CategoryResources;
        store->Providers = {m_template->Name()};
        store->InitialItemSelectionBehaviour = InitialItemSelectionBehaviour::FirstOwnedOrFirstUnowned;
        // The store data must be in the property block before the request is made, since the
        // request itself carries only the destination.
        navigation->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, store);
        navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
    }
    if (const auto tooltips = services->TryGetServiceProvider<ITooltipService>()) tooltips->DeactivateAllTooltips();
}

// The buff proxy and the empty list were never added as children of this collection, so they are
// disposed by hand. The proxy is null if no update got as far as asking for it.
void ResourceTooltipModel::OnDispose() {
    NamedModelCollection::OnDispose();
    if (m_playerBuffs) m_playerBuffs->Dispose();
    m_emptyBuffsModel->Dispose();
}

}  // namespace Brask
