/*
 * Opens the inventory store on a chosen category of items. Each public function fills a fresh
 * InventoryStoreData with the category, the item providers and, where it matters, the target
 * entity, then hands it to one shared helper. The helper passes the data through the navigation
 * service's property block.
 */
#include "screens/base/buildings/store_links.h"

#include "contracts/navigation/i_navigation_service.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"

namespace Brask::StoreLinks {
namespace {

// The property is set before the request, so that it is in place when navigation handles it.
// Without a property block the store is still requested, but without the context.
void Open(IServiceContext& services, const Ref<InventoryStoreData>& context) {
    const auto navigation = services.GetProvider<INavigationService>();
    if (const auto& block = navigation->PropertyBlock()) block->SetProperty(StoreConstants::StoreDataProperty, context);
    navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
}

}  // namespace

void OpenForRequiredResource(IServiceContext& services, const Ref<RuntimeEntity>& target,
                             ConsumableTargetEntityType targetType, int64_t requiredAmount, const String& resource) {
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = target;
    context->SelectedEntityType = targetType;
    context->DisplayContext = StoreConstants::RequiredResource;
    context->Category = StoreConstants::CategoryResources;
    context->Providers = {StoreConstants::RequiredResource};
    // Passed on unchanged, with no subtraction of what the player already owns.
    context->RequiredResourceAmount = requiredAmount;
    context->RequiredResourceName = resource;
    Open(services, context);
}

void OpenForBuildingRush(IServiceContext& services, const Ref<RuntimeEntity>& building, const String& provider,
                         Map<String, String> parameters) {
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = building;
    context->SelectedEntityType = ConsumableTargetEntityType::Building;
    context->DisplayContext = provider;
    context->Category = StoreConstants::CategoryTime;
    context->Providers = {provider};
    // The map was taken by value, so it can be moved into the context instead of copied.
    context->Parameters = std::move(parameters);
    Open(services, context);
}

void OpenForProductionBoost(IServiceContext& services, const String& resource) {
    auto context = Make<InventoryStoreData>();
    context->Category = StoreConstants::CategoryBaseProduction;
    // The provider name is derived from the resource: "ore" gives "ore_production". No target
    // entity is set.
    context->Providers = {resource + "_production"};
    Open(services, context);
}

}  // namespace Brask::StoreLinks
